"""The scanner's configuration: its flags and lists, the file archiver, the
file, PostgreSQL, file-list and provenance storages, and the free-form scan
storages; their defaults, asymmetries, output and exact errors."""
import json

import pytest

from scanner_docs import check_error, config_doc, config_json, load, run, scanner_json
from velmor.zod import Object

CONFIG_KEYS = [
    "skip_concluded", "skip_excluded", "include_files_without_findings", "archive", "detected_license_mapping",
    "file_list_storage", "scanners", "storages", "storage_readers", "storage_writers", "ignore_patterns",
    "provenance_storage",
]
CONNECTION = "{url: u, username: n}"


def storages(text):
    return config_json(f"storages: {text}")["storages"]


# --- the scanner configuration -----------------------------------------------

@pytest.mark.parametrize("config", ["config: {}", "config: "])
def test_an_empty_configuration_writes_its_defaults(config):
    written = scanner_json(run(config + ", provenances: [], scanners: {}, files: []"))["config"]
    assert list(written) == CONFIG_KEYS
    assert written == {
        "skip_concluded": False, "skip_excluded": False, "include_files_without_findings": False,
        "archive": None, "detected_license_mapping": {}, "file_list_storage": None, "scanners": None,
        "storages": None, "storage_readers": None, "storage_writers": None, "ignore_patterns": [],
        "provenance_storage": None,
    }


def test_configuration_values_are_kept():
    written = config_json(
        "skip_concluded: True, include_files_without_findings: TRUE, "
        "detected_license_mapping: {a: x, 1: 2, a: y}, storage_readers: [local, 1], storage_writers: [], "
        "ignore_patterns: ['**/*.min.js', true]"
    )
    assert (written["skip_concluded"], written["skip_excluded"], written["include_files_without_findings"]) == (
        True, False, True)
    assert written["detected_license_mapping"] == {"a": "y", "1": "2"}  # a repeated key keeps the last
    assert (written["storage_readers"], written["storage_writers"]) == (["local", "1"], [])
    assert written["ignore_patterns"] == ["**/*.min.js", "true"]


@pytest.mark.parametrize(
    "body, key, written",
    [
        # Optional lists and maps: null is absent. Defaulted ones: empty is empty.
        ("storage_readers: null", "storage_readers", None),
        ("storage_writers: ~", "storage_writers", None),
        ("scanners: ", "scanners", None),
        ("storages: NULL", "storages", None),
        ("ignore_patterns: ", "ignore_patterns", []),
        ("detected_license_mapping: ", "detected_license_mapping", {}),
        ("archive: ", "archive", None),
        ("archive: ~", "archive", None),
        ("archive: {}", "archive", {"enabled": True, "file_storage": None, "postgres_storage": None}),
        ("archive: {enabled: false}", "archive", {"enabled": False, "file_storage": None, "postgres_storage": None}),
    ],
)
def test_optional_and_defaulted_values(body, key, written):
    assert config_json(body)[key] == written


@pytest.mark.parametrize(
    "body, path, message, where",
    [
        ("ignore_patterns: null", ".ignore_patterns", "invalid type: unit value, expected a sequence", "null"),
        ("detected_license_mapping: ~", ".detected_license_mapping", "invalid type: unit value, expected a map",
         "~"),
        ("skip_excluded: yes", ".skip_excluded", 'invalid type: string "yes", expected a boolean', "yes"),
        ("skip_excluded: ", ".skip_excluded", "invalid type: unit value, expected a boolean",
         ("skip_excluded", "}")),
        ("storages: {}, storages: {}", "", "duplicate field `storages`", "{storages"),
        ("storage: {}", "", "unknown field `storage`, expected one of " + ", ".join(f"`{k}`" for k in CONFIG_KEYS),
         "storage:"),
        ("storage_readers: [[a]]", ".storage_readers[0]", "invalid type: sequence, expected a string", "[a]"),
        ("archive: {enabled: ~}", ".archive.enabled", "invalid type: unit value, expected a boolean", "~"),
        ("archive: {enabled: 'true'}", ".archive.enabled", 'invalid type: string "true", expected a boolean',
         "'true'"),
        ("archive: {storage: x}", ".archive",
         "unknown field `storage`, expected one of `enabled`, `file_storage`, `postgres_storage`", "storage:"),
        ("archive: [x]", ".archive", "invalid type: sequence, expected struct FileArchiverConfiguration", "[x]"),
        ("scanners: {a: !tag x}", ".scanners.a", "invalid type: enum, expected any valid JSON value", "!tag"),
        ("scanners: {a: 18446744073709551616}", ".scanners.a", "JSON number out of range", "1844"),
    ],
)
def test_configuration_errors(body, path, message, where):
    text = config_doc(body)
    after, where = where if isinstance(where, tuple) else ("scanner:", where)
    check_error(text, "scanner.config" + path, message, where, after)


def test_the_tree_has_objects_for_records_and_plain_values_for_settings():
    doc = load(config_doc(
        "archive: {}, scanners: {s: {opts: [1, {k: v}], on: true}}, storages: {local: {a: 1}}, "
        "file_list_storage: {}, provenance_storage: {}"))
    config = doc.scanner.config
    assert type(config).__name__ == "ScannerConfiguration" and config.keys() == CONFIG_KEYS
    assert type(config.archive).__name__ == "FileArchiverConfiguration"
    assert config.scanners == {"s": {"on": True, "opts": [1, {"k": "v"}]}}
    assert type(config.scanners["s"]["opts"][1]) is dict
    assert type(config.storages["local"]) is dict and not isinstance(config.storages["local"], Object)
    assert type(config.file_list_storage).__name__ == "FileListStorageConfiguration"


# --- scan storages -------------------------------------------------------------

def test_a_storage_is_its_settings_sorted():
    written = storages("{local: {b: 1, a: x, c: {z: {y: {x: 1, w: [~, 2.5, .inf]}}}}, empty: , braces: {}}")
    assert json.dumps(written) == (
        '{"local": {"a": "x", "b": 1, "c": {"z": {"y": {"w": [null, 2.5, null], "x": 1}}}}, '
        '"empty": {}, "braces": {}}')
    assert "settings" not in written["local"]


@pytest.mark.parametrize(
    "storage, settings",
    [
        ("{a: 1, a: 2}", {"a": 2}),  # the value read last
        ("{543: x, true: y, null: z, ~: w}", {"543": "x", "true": "y", "null": "z", "~": "w"}),
        ("{port: 543, name: '543', on: yes, off: false, f: 1e3}",
         {"port": 543, "name": "543", "on": "yes", "off": False, "f": 1000.0}),
        ("{a: {'543': x}}", {"a": {"543": "x"}}),
        ("{password: s3cr3t, secret_access_key: 'k'}", {"password": "s3cr3t", "secret_access_key": "k"}),
    ],
)
def test_storage_settings(storage, settings):
    assert storages(f"{{s: {storage}}}")["s"] == settings


def test_storage_output_forms_agree():
    doc = load(config_doc("storages: {s: {port: 543, name: '543', nested: {b: [1], a: ~}}}"))
    assert doc.scanner.config.storages["s"] == {"name": "543", "nested": {"a": None, "b": [1]}, "port": 543}
    assert '"port": 543' in doc.to_json() and '"name": "543"' in doc.to_json()
    assert "      s:\n        name: '543'\n        nested:\n          a: null\n          b:\n          - 1\n" \
           "        port: 543\n" in doc.to_yaml()
    assert load(doc.to_yaml()).to_json() == doc.to_json()


def test_nested_keys_must_be_text_in_storages_but_not_in_scanner_settings():
    assert config_json("scanners: {s: {a: {543: x, true: y}}}")["scanners"] == {"s": {"a": {"543": "x", "true": "y"}}}
    text = config_doc("storages: {s: {a: {543: x}}}")
    check_error(text, "scanner.config.storages.s", "invalid type: integer `543`, expected a string key", "{a:")


@pytest.mark.parametrize(
    "storage, path, message, where",
    [
        ("~", "", "invalid type: unit value, expected struct ScanStorageConfiguration", "~"),
        ("null", "", "invalid type: unit value, expected struct ScanStorageConfiguration", "null"),
        ("''", "", 'invalid type: string "", expected struct ScanStorageConfiguration', "''"),
        ("[a]", "", "invalid type: sequence, expected struct ScanStorageConfiguration", "[a]"),
        ("x", "", 'invalid type: string "x", expected struct ScanStorageConfiguration', "x}"),
        # Nested keys: the first of a mapping expects a string key, a later one a string.
        ("{a: {x: 1, 2: y}}", "", "invalid type: integer `2`, expected a string", "{a:"),
        ("{a: [{true: 1}]}", "", "invalid type: boolean `true`, expected a string key", "{a:"),
        ("{a: {~: 1}}", "", "invalid type: unit value, expected a string key", "{a:"),
        ("{a: 1, b: {1.5: x}}", "", "invalid type: floating point `1.5`, expected a string key", "{a:"),
        # Errors while buffering are at the node at fault.
        ("{a: !t x}", ".a", "untagged and internally tagged enums do not support enum input", "!t"),
        ("{a: [18446744073709551616]}", ".a[0]",
         "invalid type: integer `18446744073709551616` as u128, expected any value", "1844"),
        ("{[a]: x}", "", "invalid type: sequence, expected field identifier", "[a]"),
    ],
)
def test_storage_errors(storage, path, message, where):
    text = config_doc(f"storages: {{s: {storage}}}")
    check_error(text, "scanner.config.storages.s" + path, message, where, "storages")


# --- PostgreSQL storages -----------------------------------------------------------

POSTGRES_KEYS = ["url", "schema", "username", "password", "sslmode", "sslcert", "sslkey", "sslrootcert",
                 "connection_timeout", "idle_timeout", "keepalive_time", "max_lifetime", "maximum_pool_size",
                 "minimum_idle"]


def postgres(body):
    return config_json(f"archive: {{postgres_storage: {body}}}")["archive"]["postgres_storage"]


def test_postgres_defaults():
    written = postgres(f"{{connection: {CONNECTION}}}")
    assert list(written) == ["connection", "type"] and written["type"] == "PROVENANCE_BASED"
    assert list(written["connection"]) == POSTGRES_KEYS
    assert written["connection"] == dict.fromkeys(POSTGRES_KEYS) | {
        "url": "u", "schema": "public", "username": "n", "password": "", "sslmode": "verify-full"}


@pytest.mark.parametrize(
    "connection, expected",
    [
        # A key given keeps its value, even an empty one: defaults are for absent keys.
        ("schema: ''", {"schema": ""}),
        ("schema: ", {"schema": ""}),
        ("sslmode: ", {"sslmode": ""}),
        ("password: null", {"password": "null"}),
        ("password: ", {"password": ""}),
        ("sslcert: , sslkey: ~, sslrootcert: ''", {"sslcert": None, "sslkey": None, "sslrootcert": ""}),
        ("maximum_pool_size: 10, minimum_idle: -1, idle_timeout: 0x10, max_lifetime: ~",
         {"maximum_pool_size": 10, "minimum_idle": -1, "idle_timeout": 16, "max_lifetime": None}),
        ("keepalive_time: 9223372036854775807", {"keepalive_time": 9223372036854775807}),
    ],
)
def test_postgres_connection_values(connection, expected):
    written = postgres(f"{{connection: {{url: u, username: n, {connection}}}}}")["connection"]
    assert {k: written[k] for k in expected} == expected


@pytest.mark.parametrize("value, name", [("1", "PACKAGE_BASED"), ("PACKAGE_BASED", "PACKAGE_BASED"),
                                         ("2", "PROVENANCE_BASED")])
def test_storage_type(value, name):
    assert postgres(f"{{connection: {CONNECTION}, type: {value}}}")["type"] == name


@pytest.mark.parametrize(
    "storage, path, message, where",
    [
        ("{}", "", "missing field `connection`", "{}"),
        ("{type: 1}", "", "missing field `connection`", "{type"),
        ("{connection: }", ".connection", "missing field `url`", "}"),
        ("{connection: {}}", ".connection", "missing field `url`", "{}"),
        ("{connection: {username: n}}", ".connection", "missing field `url`", "{username"),
        ("{connection: {url: u}}", ".connection", "missing field `username`", "{url"),
        ("{connection: {url: u, ssl_mode: x}}", ".connection",
         "unknown field `ssl_mode`, expected one of " + ", ".join(f"`{k}`" for k in POSTGRES_KEYS), "ssl_mode"),
        ("{connection: {url: u, url: v}}", ".connection", "duplicate field `url`", "{url"),
        ("{connection: {maximum_pool_size: ten}}", ".connection.maximum_pool_size",
         'invalid type: string "ten", expected i64', "ten"),
        ("{connection: {idle_timeout: '10'}}", ".connection.idle_timeout",
         'invalid type: string "10", expected i64', "'10'"),
        ("{connection: {idle_timeout: 9223372036854775808}}", ".connection.idle_timeout",
         "invalid type: integer `9223372036854775808`, expected i64", "9223"),
        ("{connection: {url: [u]}}", ".connection.url", "invalid type: sequence, expected a string", "[u]"),
        ("{connection: {url: u, username: n}, type: 3}", "", "invalid StorageType value: 3", "{connection"),
        ("{connection: {url: u, username: n}, type: package_based}", "",
         "invalid StorageType value: package_based", "{connection"),
        ("{connection: {url: u, username: n}, type: }", "", "invalid StorageType value: Null", "{connection"),
        ("{type: 1, kind: x}", "", "unknown field `kind`, expected `connection` or `type`", "kind"),
        ("[u]", "", "invalid type: sequence, expected struct PostgresStorageConfiguration", "[u]"),
    ],
)
def test_postgres_errors(storage, path, message, where):
    text = config_doc(f"archive: {{postgres_storage: {storage}}}")
    check_error(text, "scanner.config.archive.postgres_storage" + path, message, where, "postgres_storage")


# --- file storages -------------------------------------------------------------------

def file_storage(body):
    return config_json(f"archive: {{file_storage: {body}}}")["archive"]["file_storage"]


def test_file_storage_defaults_and_credentials():
    assert file_storage("{}") == {"http_file_storage": None, "local_file_storage": None, "s3_file_storage": None}
    written = file_storage("{local_file_storage: {directory: d}, s3_file_storage: {bucket_name: 42}, "
                           "http_file_storage: {url: h}}")
    assert written["local_file_storage"] == {"directory": "d", "compression": True}
    assert written["s3_file_storage"] == {
        "access_key_id": None, "aws_region": None, "bucket_name": "42", "compression": False,
        "custom_endpoint": None, "path_style_access": False, "secret_access_key": None}
    assert written["http_file_storage"] == {"url": "h", "query": "", "headers": {}}
    # Credentials come back in full in every form.
    text = config_doc("archive: {file_storage: {s3_file_storage: {bucket_name: b, access_key_id: AKIA1, "
                      "secret_access_key: 'wJal/K7+x', compression: true, path_style_access: True}}}")
    doc = load(text)
    s3 = doc.scanner.config.archive.file_storage.s3_file_storage
    assert type(s3).__name__ == "S3FileStorageConfiguration"
    assert (s3.access_key_id, s3.secret_access_key, s3.compression, s3.path_style_access) == (
        "AKIA1", "wJal/K7+x", True, True)
    assert '"secret_access_key": "wJal/K7+x"' in doc.to_json() and "secret_access_key: wJal/K7+x" in doc.to_yaml()


@pytest.mark.parametrize(
    "body, expected",
    [
        ("{local_file_storage: , s3_file_storage: ~, http_file_storage: null}",
         {"http_file_storage": None, "local_file_storage": None, "s3_file_storage": None}),
        ("{local_file_storage: {directory: d, compression: false}}",
         {"local_file_storage": {"directory": "d", "compression": False}}),
        ("{http_file_storage: {url: h, query: '?a=1', headers: {X-A: 1, X-A: 2, Y: ''}}}",
         {"http_file_storage": {"url": "h", "query": "?a=1", "headers": {"X-A": "2", "Y": ""}}}),
        ("{s3_file_storage: {bucket_name: b, aws_region: , custom_endpoint: 'https://s3.local'}}",
         {"s3_file_storage": {"access_key_id": None, "aws_region": None, "bucket_name": "b", "compression": False,
                              "custom_endpoint": "https://s3.local", "path_style_access": False,
                              "secret_access_key": None}}),
    ],
)
def test_file_storage_values(body, expected):
    written = file_storage(body)
    assert {k: written[k] for k in expected} == expected


@pytest.mark.parametrize(
    "body, path, message, where",
    [
        ("{local_file_storage: {}}", ".local_file_storage", "missing field `directory`", "{}"),
        ("{local_file_storage: {compression: true}}", ".local_file_storage", "missing field `directory`",
         "{compression"),
        ("{local_file_storage: {directory: d, compression: }}", ".local_file_storage.compression",
         "invalid type: unit value, expected a boolean", "}"),
        ("{local_file_storage: {directory: d, compression: 'true'}}", ".local_file_storage.compression",
         'invalid type: string "true", expected a boolean', "'true'"),
        ("{local_file_storage: {directory: d, compression: yes}}", ".local_file_storage.compression",
         'invalid type: string "yes", expected a boolean', "yes"),
        ("{local_file_storage: {directory: d, path: p}}", ".local_file_storage",
         "unknown field `path`, expected `directory` or `compression`", "path"),
        ("{http_file_storage: {query: q, headers: {}}}", ".http_file_storage", "missing field `url`", "{query"),
        ("{http_file_storage: {url: u, header: {}}}", ".http_file_storage",
         "unknown field `header`, expected one of `url`, `query`, `headers`", "header"),
        ("{http_file_storage: {url: u, headers: {a: [b]}}}", ".http_file_storage.headers.a",
         "invalid type: sequence, expected a string", "[b]"),
        ("{s3_file_storage: {}}", ".s3_file_storage", "missing field `bucket_name`", "{}"),
        ("{s3_file_storage: {bucket: b}}", ".s3_file_storage",
         "unknown field `bucket`, expected one of `access_key_id`, `aws_region`, `bucket_name`, `compression`, "
         "`custom_endpoint`, `path_style_access`, `secret_access_key`", "bucket"),
        ("{s3_file_storage: {bucket_name: b, path_style_access: ~}}", ".s3_file_storage.path_style_access",
         "invalid type: unit value, expected a boolean", "~"),
        ("{s3_file_storage: {aws_region: ~, aws_region: x}}", ".s3_file_storage", "duplicate field `aws_region`",
         "{aws_region"),
        ("{local_file_storage: {directory: d}, local_file_storage: ~}", "", "duplicate field `local_file_storage`",
         "{local"),
        ("{local: {}}", "", "unknown field `local`, expected one of `http_file_storage`, `local_file_storage`, "
                            "`s3_file_storage`", "local"),
        ("[]", "", "invalid type: sequence, expected struct FileStorageConfiguration", "[]"),
    ],
)
def test_file_storage_errors(body, path, message, where):
    text = config_doc(f"archive: {{file_storage: {body}}}")
    check_error(text, "scanner.config.archive.file_storage" + path, message, where, "file_storage")


# --- file-list and provenance storages -----------------------------------------------

def test_file_list_and_provenance_storages_differ_only_in_their_class():
    settings = f"{{postgres_storage: {{connection: {CONNECTION}, type: 1}}, file_storage: {{}}}}"
    doc = load(config_doc(f"file_list_storage: {settings}, provenance_storage: {settings}"))
    written = json.loads(doc.to_json())["scanner"]["config"]
    assert list(written["file_list_storage"]) == ["file_storage", "postgres_storage"]
    assert written["file_list_storage"] == written["provenance_storage"]
    config = doc.scanner.config
    assert type(config.file_list_storage).__name__ == "FileListStorageConfiguration"
    assert type(config.provenance_storage).__name__ == "ProvenanceStorageConfiguration"
    assert config.file_list_storage.to_dict() == config.provenance_storage.to_dict()
    empty = config_json("file_list_storage: {}, provenance_storage: {postgres_storage: }")
    assert empty["file_list_storage"] == empty["provenance_storage"] == {"file_storage": None,
                                                                         "postgres_storage": None}


@pytest.mark.parametrize("key, name", [("file_list_storage", "FileListStorageConfiguration"),
                                       ("provenance_storage", "ProvenanceStorageConfiguration")])
@pytest.mark.parametrize(
    "body, path, message, where",
    [
        ("{type: x}", "", "unknown field `type`, expected `file_storage` or `postgres_storage`", "type"),
        ("{postgres_storage: {}}", ".postgres_storage", "missing field `connection`", "{}"),
        ("{file_storage: ~, file_storage: ~}", "", "duplicate field `file_storage`", "{file_storage"),
        ("{file_storage: x}", ".file_storage", 'invalid type: string "x", expected struct FileStorageConfiguration',
         "x}"),
        ("{postgres_storage: 1}", ".postgres_storage",
         "invalid type: integer `1`, expected struct PostgresStorageConfiguration", "1}"),
        ("[x]", "", "invalid type: sequence, expected struct {name}", "[x]"),
    ],
)
def test_file_list_and_provenance_storage_errors(key, name, body, path, message, where):
    text = config_doc(f"{key}: {body}")
    check_error(text, f"scanner.config.{key}{path}", message.format(name=name), where, key + ":")
