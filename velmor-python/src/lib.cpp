// The extension module velmor._velmor: its submodule `zod`, the three
// document classes and the loading of documents.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "object.hpp"
#include "pyref.hpp"
#include "serializer.hpp"
#include "unicode.hpp"
#include "velmor/models/mapping/document.hpp"
#include "velmor/models/mapping/scalar.hpp"
#include "velmor/models/mapping/text_writers.hpp"
#include "velmor/models/model.hpp"
#include "velmor/models/zod/license_classifications.hpp"
#include "velmor/models/zod/repository_configuration.hpp"
#include "velmor/models/zod/vov_arivaz.hpp"

namespace velmor::py {

namespace {

// --- files ------------------------------------------------------------------

void raise_os_error(int err) {
    char buf[256];
    const char* text = strerror_r(err, buf, sizeof buf);
    std::string msg = std::string(text) + " (os error " + std::to_string(err) + ")";
    PyErr_SetString(PyExc_OSError, msg.c_str());
}

// The text of a file, in memory from malloc: running out of it is an error
// to report (MemoryError), not an exception thrown with the lock released.
class FileText {
public:
    FileText() = default;
    ~FileText() { std::free(data_); }
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    std::string_view view() const { return std::string_view(data_, size_); }
    char* end() { return data_ + size_; }
    size_t spare() const { return capacity_ - size_; }
    void grown_by(size_t n) { size_ += n; }

    // Room for `capacity` bytes in all; false when memory runs out.
    bool reserve(size_t capacity) {
        if (capacity <= capacity_) return true;
        char* p = static_cast<char*>(std::realloc(data_, capacity));
        if (p == nullptr) return false;
        data_ = p;
        capacity_ = capacity;
        return true;
    }

    // Room for at least one more byte, growing geometrically.
    bool grow() {
        const size_t more = capacity_ < (size_t(1) << 16) ? (size_t(1) << 16) : capacity_ / 2;
        return capacity_ + more > capacity_ && reserve(capacity_ + more);
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Holds the interpreter lock released for its life; `check_signals` takes it
// back for a moment to run the interpreter's signal handlers.
class Released {
public:
    Released() : state_(PyEval_SaveThread()) {}
    ~Released() { PyEval_RestoreThread(state_); }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;

    // False when a handler raised (Ctrl-C's KeyboardInterrupt); its exception
    // stays set.
    bool check_signals() {
        PyEval_RestoreThread(state_);
        const bool ok = PyErr_CheckSignals() == 0;
        state_ = PyEval_SaveThread();
        return ok;
    }

private:
    PyThreadState* state_;
};

enum class ReadResult { ok, os_error, no_memory, interrupted };

// A long read (a device, a pipe that never ends) stops for signals this often.
constexpr size_t kSignalCheckBytes = size_t(4) << 20;

// Reads the whole file at `path` into `out` with the interpreter lock
// released. An open or read interrupted by a signal goes on unless a handler
// raised, as the interpreter's own file reads do; `err` receives the errno of
// an OS error.
ReadResult read_all(const std::string& path, FileText& out, Released& released, int& err) {
    Descriptor file;
    for (;;) {
        file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd >= 0) break;
        if (errno != EINTR) {
            err = errno;
            return ReadResult::os_error;
        }
        if (!released.check_signals()) return ReadResult::interrupted;
    }
    // A regular file is read into room for its size and one byte more, so
    // that the read that meets its end needs no room of its own.
    struct stat st;
    if (::fstat(file.fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<unsigned long long>(st.st_size);
        if (size >= SIZE_MAX || !out.reserve(size_t(size) + 1)) return ReadResult::no_memory;
    }
    size_t since_check = 0;
    for (;;) {
        if (out.spare() == 0 && !out.grow()) return ReadResult::no_memory;
        const size_t want = std::min(out.spare(), kSignalCheckBytes);
        const ssize_t got = ::read(file.fd, out.end(), want);
        if (got < 0) {
            if (errno != EINTR) {
                err = errno;
                return ReadResult::os_error;
            }
            if (!released.check_signals()) return ReadResult::interrupted;
            continue;
        }
        if (got == 0) return ReadResult::ok;
        out.grown_by(size_t(got));
        since_check += size_t(got);
        if (since_check >= kSignalCheckBytes) {
            since_check = 0;
            if (!released.check_signals()) return ReadResult::interrupted;
        }
    }
}

// Reads the whole file, with the interpreter lock released while it waits;
// `ascii` tells whether it is ASCII throughout.
bool read_file(std::string_view path, FileText& out, bool& ascii) {
    if (path.find('\0') != std::string_view::npos) {
        PyErr_SetString(PyExc_OSError, "file name contained an unexpected NUL byte");
        return false;
    }
    const std::string p(path);
    ReadResult result;
    int err = 0;
    bool utf8 = true;
    {
        Released released;
        result = read_all(p, out, released, err);
        if (result == ReadResult::ok) utf8 = valid_utf8(out.view(), &ascii);
    }
    switch (result) {
        case ReadResult::ok:
            break;
        case ReadResult::os_error:
            raise_os_error(err);
            return false;
        case ReadResult::no_memory:
            PyErr_NoMemory();
            return false;
        case ReadResult::interrupted:
            return false;
    }
    if (!utf8) {
        PyErr_SetString(PyExc_OSError, "stream did not contain valid UTF-8");
        return false;
    }
    return true;
}

// --- documents ----------------------------------------------------------------

struct DocObj {
    PyObject_HEAD
    void* model;
    PyObject* node_cache;  // the root Object of the tree, set at most once (atomically)
    size_t text_size;      // of the text read: sizes the output buffers
    bool ascii_text;       // whether that text was ASCII
};

// The JSON writer's buffer, kept in an ASCII str: most output is ASCII, and
// then the str itself is the result, without a copy of the text.
struct StrBuffer {
    PyObject* str = nullptr;

    ~StrBuffer() { Py_XDECREF(str); }

    static char* grow(void* owner, size_t capacity) {
        StrBuffer& b = *static_cast<StrBuffer*>(owner);
        if (b.str == nullptr) {
            b.str = PyUnicode_New(Py_ssize_t(capacity), 127);
            if (b.str == nullptr) return nullptr;
        } else if (PyUnicode_Resize(&b.str, Py_ssize_t(capacity)) < 0) {
            return nullptr;  // the str stays as it was, released with the buffer
        }
        return static_cast<char*>(PyUnicode_DATA(b.str));
    }

    // The str of the first `size` bytes written.
    PyObject* finish(std::string_view text, bool ascii) {
        if (!ascii) return str_from_utf8(text);
        if (PyUnicode_Resize(&str, Py_ssize_t(text.size())) < 0) return nullptr;
        return std::exchange(str, nullptr);
    }
};

const char* const kDocumentDirNames[] = {"from_yaml_str", "from_yaml_file", "to_json", "to_yaml",
                                         "to_dict",       "keys",           "items"};

template <class Root>
struct Document {
    static inline PyObject* type = nullptr;

    static constexpr std::string_view name() { return Mapping<Root>::name; }
    static const std::string& full_name(const char* method) {
        static std::string str_name = std::string(name()) + ".from_yaml_str()";
        static std::string file_name = std::string(name()) + ".from_yaml_file()";
        return std::strcmp(method, "from_yaml_str") == 0 ? str_name : file_name;
    }
    static Root& model(PyObject* self) { return *static_cast<Root*>(reinterpret_cast<DocObj*>(self)->model); }

    // Parses, validates and wraps the model in a new document. Parsing and
    // validating touch no Python object (the text stays alive with the
    // caller's argument), so other threads run meanwhile.
    static PyObject* load(std::string_view text, bool ascii) {
        return load_from(
            [&](std::string_view& out) {
                out = text;
                return true;
            },
            ascii);
    }

    // The same with the text got by `get_text(std::string_view&)`, which
    // runs without the interpreter lock too; when it fails, nullptr without
    // an error set.
    template <class GetText>
    static PyObject* load_from(GetText&& get_text, bool ascii) {
        auto root = std::make_unique<Root>();
        std::string error;
        std::string_view text;
        bool got = false, loaded = false;
        without_interpreter_lock([&] {
            got = get_text(text);
            if (!got) return;
            loaded = read_document(text, *root, error);
            if (!loaded) return;
            if (auto invalid = models::Model<Root>::validate(*root)) {
                error = invalid->display();
                loaded = false;
            }
        });
        if (!got) return nullptr;
        if (!loaded) {
            PyErr_SetString(PyExc_ValueError, error.c_str());
            return nullptr;
        }
        PyTypeObject* tp = reinterpret_cast<PyTypeObject*>(type);
        PyObject* self = tp->tp_alloc(tp, 0);
        if (self == nullptr) return nullptr;
        reinterpret_cast<DocObj*>(self)->model = root.release();
        reinterpret_cast<DocObj*>(self)->text_size = text.size();
        reinterpret_cast<DocObj*>(self)->ascii_text = ascii;
        return self;
    }

    static PyObject* from_yaml_str(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            PyObject* s;
            if (!bind_args(full_name("from_yaml_str").c_str(), {"s"}, 1, args, nargs, kwnames, &s))
                return nullptr;
            // An ASCII str is its own UTF-8 text; any other is encoded here,
            // without the interpreter lock (and without leaving a UTF-8 copy
            // cached in the caller's str).
            if (PyUnicode_Check(s) && !PyUnicode_IS_ASCII(s)) {
                const int kind = PyUnicode_KIND(s);
                const void* data = PyUnicode_DATA(s);
                const size_t length = size_t(PyUnicode_GET_LENGTH(s));
                Utf8Text utf8;
                PyObject* doc = load_from(
                    [&](std::string_view& text) {
                        if (!utf8.encode(kind, data, length)) return false;
                        text = utf8.view();
                        return true;
                    },
                    false);
                if (doc != nullptr || PyErr_Occurred()) return doc;
                // A surrogate: the str's own encoding raises the error.
            }
            std::string_view text;
            if (!str_arg(s, "s", text)) return nullptr;
            return load(text, PyUnicode_IS_ASCII(s));
        });
    }

    static PyObject* from_yaml_file(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            PyObject* path;
            if (!bind_args(full_name("from_yaml_file").c_str(), {"path"}, 1, args, nargs, kwnames, &path))
                return nullptr;
            std::string_view p;
            if (!str_arg(path, "path", p)) return nullptr;
            FileText text;
            bool ascii = false;
            if (!read_file(p, text, ascii)) return nullptr;
            return load(text.view(), ascii);
        });
    }

    // The root of the node tree, built on first use (new reference).
    static PyObject* cached_node(PyObject* self) {
        return __atomic_load_n(&reinterpret_cast<DocObj*>(self)->node_cache, __ATOMIC_ACQUIRE);
    }

    static PyObject* node(PyObject* self) {
        PyObject* root = cached_node(self);
        if (root == nullptr) {
            GcPause pause;
            Serializer s;
            Codec<Root>::write(model(self), s, Codec<Root>::hint);
            PyObject* built = s.result();
            if (built == nullptr) return nullptr;
            // Threads may build trees at the same time: the first one stored
            // wins, and every caller gets it.
            PyObject* expected = nullptr;
            if (__atomic_compare_exchange_n(&reinterpret_cast<DocObj*>(self)->node_cache, &expected, built, false,
                                            __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
                root = built;
            } else {
                Py_DECREF(built);
                root = expected;
            }
        }
        if (!object::is_object(root)) {
            raise_not_instance(root, "Object");
            return nullptr;
        }
        return Py_NewRef(root);
    }

    // Writes the model as JSON into `w`; false with ValueError set.
    static bool write_json(PyObject* self, JsonWriter& w) {
        if (Codec<Root>::write(model(self), w, Codec<Root>::hint)) return true;
        PyErr_SetString(PyExc_ValueError, w.error().c_str());
        return false;
    }

    static PyObject* to_json(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            const DocObj* doc = reinterpret_cast<DocObj*>(self);
            if (doc->ascii_text) {
                // The output of an ASCII text is ASCII but for the escapes of
                // double-quoted scalars: written straight into a str of the
                // text's size and a half (pretty JSON of a YAML document is
                // usually somewhat larger than it).
                StrBuffer buffer;
                JsonWriter w(doc->text_size + doc->text_size / 2, &StrBuffer::grow, &buffer);
                if (!write_json(self, w)) return nullptr;
                return buffer.finish(w.text(), w.ascii());
            }
            // Written twice through a small buffer: measured, then decoded
            // straight into a str of the right width.
            StrFromUtf8 out;
            JsonWriter measure(&StrFromUtf8::measure_piece, &out);
            if (!write_json(self, measure)) return nullptr;
            measure.drain();
            if (!out.make()) return nullptr;
            JsonWriter fill(&StrFromUtf8::fill_piece, &out);
            if (!write_json(self, fill)) return nullptr;
            fill.drain();
            if (PyObject* s = out.take()) return s;
            throw std::logic_error("to_json wrote other text the second time");
        });
    }

    static PyObject* to_yaml(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            YamlWriter w;
            if (!Codec<Root>::write(model(self), w, Codec<Root>::hint) || !w.finish()) {
                PyErr_SetString(PyExc_ValueError, w.error().c_str());
                return nullptr;
            }
            std::string t = w.take();
            return str_from_utf8(t);
        });
    }

    static PyObject* to_dict(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            GcPause pause;
            if (cached_node(self) != nullptr) {
                Ref root(node(self));
                return root ? object::to_dict(root.get()) : nullptr;
            }
            // Without a tree yet, the plain form is written straight from the
            // model: the same dicts and lists, without building Objects first.
            Serializer s(/*plain=*/true);
            Codec<Root>::write(model(self), s, Codec<Root>::hint);
            return s.result();
        });
    }

    static PyObject* keys(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            Ref root(node(self));
            return root ? object::field_names_list(root.get()) : nullptr;
        });
    }

    static PyObject* items(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            Ref root(node(self));
            return root ? object::items_list(root.get()) : nullptr;
        });
    }

    static PyObject* dir(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            Ref head(object::dir_list(nullptr, kDocumentDirNames, std::size(kDocumentDirNames)));
            if (!head) return nullptr;
            Ref root(node(self));
            if (!root) return nullptr;
            Ref names(object::field_names_list(root.get()));
            if (!names) return nullptr;
            Py_ssize_t n = PyList_GET_SIZE(names.get());
            for (Py_ssize_t i = 0; i < n; ++i)
                if (PyList_Append(head.get(), PyList_GET_ITEM(names.get(), i)) < 0) return nullptr;
            return head.release();
        });
    }

    static PyObject* getitem(PyObject* self, PyObject* key) {
        return guarded([&]() -> PyObject* {
            std::string_view text;
            if (!str_arg(key, "name", text)) return nullptr;
            Ref root(node(self));
            return root ? object::getitem_field(root.get(), key) : nullptr;
        });
    }

    static int contains(PyObject* self, PyObject* key) {
        return guarded(
            [&]() -> int {
                std::string_view text;
                if (!str_arg(key, "name", text)) return -1;
                Ref root(node(self));
                return root ? object::contains_field(root.get(), key) : -1;
            },
            -1);
    }

    static Py_ssize_t length(PyObject* self) {
        return guarded(
            [&]() -> Py_ssize_t {
                Ref root(node(self));
                return root ? object::field_count(root.get()) : -1;
            },
            Py_ssize_t(-1));
    }

    static PyObject* iter(PyObject* self) {
        return guarded([&]() -> PyObject* {
            Ref root(node(self));
            if (!root) return nullptr;
            Ref names(object::field_names_list(root.get()));
            return names ? PyObject_GetIter(names.get()) : nullptr;
        });
    }

    static PyObject* repr(PyObject* self) {
        return guarded([&]() -> PyObject* {
            Ref root(node(self));
            return root ? object::repr(root.get()) : nullptr;
        });
    }

    static PyObject* getattro(PyObject* self, PyObject* attr) {
        return guarded([&]() -> PyObject* {
            PyObject* r = generic_getattr_or_null(self, attr);
            if (r != nullptr || PyErr_Occurred()) return r;
            if (!PyUnicode_Check(attr)) {
                raise_not_instance(attr, "str");
                add_note_processing("name");
                return nullptr;
            }
            Ref root(node(self));
            return root ? PyObject_GetAttr(root.get(), attr) : nullptr;
        });
    }

    // The tree is the caller's to change: a list in it may come to hold the
    // document itself, and the collector must see that cycle to free it.
    static int traverse(PyObject* self, visitproc visit, void* arg) {
        Py_VISIT(Py_TYPE(self));
        Py_VISIT(cached_node(self));
        return 0;
    }

    static int clear(PyObject* self) {
        Py_CLEAR(reinterpret_cast<DocObj*>(self)->node_cache);
        return 0;
    }

    static void dealloc(PyObject* self) {
        PyTypeObject* tp = Py_TYPE(self);
        PyObject_GC_UnTrack(self);
        DocObj* d = reinterpret_cast<DocObj*>(self);
        delete static_cast<Root*>(d->model);
        Py_XDECREF(d->node_cache);
        tp->tp_free(self);
        Py_DECREF(tp);
    }

    static inline PyMethodDef methods[] = {
        {"from_yaml_str", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(from_yaml_str)),
         METH_STATIC | METH_FASTCALL | METH_KEYWORDS, "from_yaml_str(s)\n--\n\n"},
        {"from_yaml_file", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(from_yaml_file)),
         METH_STATIC | METH_FASTCALL | METH_KEYWORDS, "from_yaml_file(path)\n--\n\n"},
        {"to_json", to_json, METH_NOARGS, "to_json($self)\n--\n\n"},
        {"to_yaml", to_yaml, METH_NOARGS, "to_yaml($self)\n--\n\n"},
        {"to_dict", to_dict, METH_NOARGS, "to_dict($self)\n--\n\nThe model as nested plain `dict`s and lists."},
        {"keys", keys, METH_NOARGS, "keys($self)\n--\n\n"},
        {"items", items, METH_NOARGS, "items($self)\n--\n\n"},
        {"__dir__", dir, METH_NOARGS, "__dir__($self)\n--\n\n"},
        {nullptr, nullptr, 0, nullptr},
    };

    static inline PyType_Slot slots[] = {
        {Py_mp_subscript, reinterpret_cast<void*>(getitem)},
        {Py_sq_contains, reinterpret_cast<void*>(contains)},
        {Py_mp_length, reinterpret_cast<void*>(length)},
        {Py_tp_iter, reinterpret_cast<void*>(iter)},
        {Py_tp_repr, reinterpret_cast<void*>(repr)},
        {Py_tp_getattro, reinterpret_cast<void*>(getattro)},
        {Py_tp_methods, methods},
        {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
        {Py_tp_clear, reinterpret_cast<void*>(clear)},
        {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
        {0, nullptr},
    };

    static PyObject* get_type() {
        if (type == nullptr) {
            static std::string qualified = "velmor.zod." + std::string(name());
            static PyType_Spec spec = {
                qualified.c_str(),
                sizeof(DocObj),
                0,
                Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION |
                    Py_TPFLAGS_IMMUTABLETYPE,
                slots,
            };
            type = PyType_FromSpec(&spec);
        }
        return type;
    }
};

// --- the module ---------------------------------------------------------------

const char* const KNOWN_CLASS_NAMES[] = {
    "AdvisorConfiguration", "AdvisorDetails", "AdvisorResult", "AdvisorRun", "AdvisorSummary",
    "AnalyzerConfiguration", "AnalyzerResult", "AnalyzerRun", "ArtifactProvenance", "BaseRun",
    "ClearlyDefinedStorageConfiguration", "CopyrightFinding", "Curations", "Defect", "DependencyGraph",
    "DependencyGraphEdge", "DependencyGraphNode", "DependencyReference", "Environment", "EvaluatorRun",
    "Excludes", "FileArchiverConfiguration", "FileBasedStorageConfiguration", "FileList", "FileListEntry",
    "FileListStorageConfiguration", "FileStorageConfiguration", "Hash", "HttpFileStorageConfiguration",
    "Identifier", "Includes", "Issue", "IssueResolution", "LicenseCategorization", "LicenseCategory",
    "LicenseChoices", "LicenseFinding", "LicenseFindingCuration", "LocalFileStorageConfiguration", "Package",
    "PackageConfiguration", "PackageCuration", "PackageCurationData", "PackageLicenseChoice",
    "PackageManagerConfiguration", "PackageReference", "PathExclude", "PathInclude", "PostgresConnection",
    "PostgresStorageConfiguration", "ProcessedDeclaredLicense", "Project", "ProvenanceResolutionResult",
    "ProvenanceStorageConfiguration", "RemoteArtifact", "Repository", "RepositoryAnalyzerConfiguration",
    "RepositoryProvenance", "Resolutions", "RootDependencyIndex", "RuleViolation", "RuleViolationResolution",
    "S3FileStorageConfiguration", "ScanResult", "ScanStorageConfiguration", "ScanSummary",
    "ScannerConfiguration", "ScannerDetails", "ScannerRun", "Scope", "ScopeExclude", "Snippet",
    "SnippetChoice", "SnippetChoiceCriteria", "SnippetChoiceGiven", "SnippetChoices", "SnippetFinding",
    "SnippetProvenance", "SpdxLicenseChoice", "TextLocation", "VcsInfo", "VcsInfoCurationData", "VcsMatcher",
    "VcsType", "Vulnerability", "VulnerabilityReference", "VulnerabilityResolution", "ZodResolutionIssue",
    "ZodResolutionRuleViolation", "ZodResolutions", "ZodResolutionVulnerability",
};
constexpr size_t kKnownClassCount = sizeof(KNOWN_CLASS_NAMES) / sizeof(KNOWN_CLASS_NAMES[0]);
static_assert(kKnownClassCount == 91);

// Appends `name` to the module's __all__ (made when missing).
bool append_all(PyObject* module, const char* name) {
    PyObject* all = nullptr;
    if (PyObject_GetOptionalAttrString(module, "__all__", &all) < 0) return false;
    if (all == nullptr) {
        all = PyList_New(0);
        if (all == nullptr || PyObject_SetAttrString(module, "__all__", all) < 0) {
            Py_XDECREF(all);
            return false;
        }
    }
    Ref keep(all);
    Ref s(PyUnicode_FromString(name));
    if (!s) return false;
    if (!PyList_Check(all)) throw std::logic_error("__all__ is not a list");
    if (PyList_Append(all, s.get()) < 0) throw std::logic_error("cannot append to __all__");
    return true;
}

bool add_class(PyObject* module, const char* name, PyObject* type) {
    if (type == nullptr) return false;
    return append_all(module, name) && PyObject_SetAttrString(module, name, type) == 0;
}

bool module_body(PyObject* module) {
    Ref zod(PyModule_New("zod"));
    if (!zod) return false;
    if (!add_class(zod.get(), "Object", object::object_type()) ||
        !add_class(zod.get(), "LicenseClassifications", Document<zod::LicenseClassifications>::get_type()) ||
        !add_class(zod.get(), "RepositoryConfiguration", Document<zod::RepositoryConfiguration>::get_type()) ||
        !add_class(zod.get(), "VovArivaz", Document<zod::VovArivaz>::get_type()))
        return false;
    // The submodule is attached under the last part of its name, still "zod".
    if (!append_all(module, "zod") || PyObject_SetAttrString(module, "zod", zod.get()) < 0) return false;
    Ref name(PyUnicode_FromString("velmor.zod"));
    if (!name || PyObject_SetAttrString(zod.get(), "__name__", name.get()) < 0) return false;
    Ref sys(PyImport_ImportModule("sys"));
    if (!sys) return false;
    Ref modules(PyObject_GetAttrString(sys.get(), "modules"));
    Ref key(PyUnicode_FromString("velmor._velmor.zod"));
    if (!modules || !key || PyObject_SetItem(modules.get(), key.get(), zod.get()) < 0) return false;
    return object::register_known_classes(zod.get(), KNOWN_CLASS_NAMES, kKnownClassCount);
}

int module_exec(PyObject* module) {
    if (!PyModule_Check(module)) {
        PyErr_SetString(PyExc_TypeError, "the execution step needs a module");
        return -1;
    }
    PyObject* ok = guarded([&]() -> PyObject* { return module_body(module) ? Py_None : nullptr; });
    return ok == nullptr ? -1 : 0;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
    // The type objects and the class registry are process-wide.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_velmor",
    "The Python extension module velmor._velmor.\n"
    "Each model family gets its own submodule, mirroring the model's models::<family> layout.\n"
    "The velmor Python package re-exports these submodules: `from velmor.zod import VovArivaz` is the import "
    "path for ZOD.",
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace velmor::py

PyMODINIT_FUNC PyInit__velmor(void) { return PyModuleDef_Init(&velmor::py::module_def); }
