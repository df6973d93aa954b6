// How to reach a PostgreSQL database. Kept as written: nothing connects,
// parses the URL or interprets the timeouts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

namespace postgres_connection {
inline std::string default_schema() { return "public"; }
inline std::string default_sslmode() { return "verify-full"; }
}  // namespace postgres_connection

struct PostgresConnection {
    std::string url;
    std::string schema = postgres_connection::default_schema();
    std::string username;
    std::string password;  // read, shown and written in full
    std::string sslmode = postgres_connection::default_sslmode();
    std::optional<std::string> sslcert;
    std::optional<std::string> sslkey;
    std::optional<std::string> sslrootcert;
    std::optional<int64_t> connection_timeout;
    std::optional<int64_t> idle_timeout;
    std::optional<int64_t> keepalive_time;
    std::optional<int64_t> max_lifetime;
    std::optional<int64_t> maximum_pool_size;
    std::optional<int64_t> minimum_idle;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PostgresConnection> {
    using T = zod::PostgresConnection;
    static constexpr std::string_view name = "PostgresConnection";
    static constexpr auto fields = std::tuple{
        required<&T::url>("url"),
        defaulted<&T::schema>("schema"),
        required<&T::username>("username"),
        defaulted<&T::password>("password"),
        defaulted<&T::sslmode>("sslmode"),
        optional<&T::sslcert>("sslcert"),
        optional<&T::sslkey>("sslkey"),
        optional<&T::sslrootcert>("sslrootcert"),
        optional<&T::connection_timeout>("connection_timeout"),
        optional<&T::idle_timeout>("idle_timeout"),
        optional<&T::keepalive_time>("keepalive_time"),
        optional<&T::max_lifetime>("max_lifetime"),
        optional<&T::maximum_pool_size>("maximum_pool_size"),
        optional<&T::minimum_idle>("minimum_idle"),
    };
};
