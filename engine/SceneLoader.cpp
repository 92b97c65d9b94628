#include "engine/SceneLoader.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/Quote.h"
#include "engine/RegularFile.h"

namespace eng {

namespace {

std::filesystem::path g_assetsRoot;

// This file lives in <repo>/engine/ and the assets in <repo>/assets/; the compiler hands us the
// absolute source path, so a build finds the assets of its own source tree from any folder.
std::filesystem::path SourceTreeAssets() {
#ifdef ICE_SOURCE_ASSETS
    return ICE_SOURCE_ASSETS;
#else
    std::filesystem::path here(__FILE__);
    if (!here.is_absolute()) return {};
    return here.parent_path().parent_path() / "assets";
#endif
}

bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

constexpr const char* kOverrides[] = {"name", "active", "position", "rotation", "scale", "tag"};
bool IsOverride(const std::string& key) {
    return std::find_if(std::begin(kOverrides), std::end(kOverrides), [&](const char* k) { return key == k; }) !=
           std::end(kOverrides);
}
bool IsObjectKey(const std::string& key) { return IsOverride(key) || key == "components" || key == "children"; }

constexpr size_t kShownChars = 60;

// Appends `j` as compact JSON until `out` holds `max` characters. Every level writes a bracket before
// it goes deeper, so the recursion never runs deeper than `max`, however deep the value is.
void AppendShort(const Json& j, std::string& out, size_t max) {
    if (out.size() >= max) return;
    switch (j.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end() && out.size() < max; ++it, first = false) {
                if (!first) out += ',';
                out += Quoted(it.key(), max) + ':';
                AppendShort(it.value(), out, max);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < j.size() && out.size() < max; i++) {
                if (i) out += ',';
                AppendShort(j[i], out, max);
            }
            out += ']';
            break;
        }
        case Json::value_t::string: out += Quoted(j.get_ref<const std::string&>(), max); break;
        default: out += j.dump(); break;
    }
}

std::string Short(const Json& j) {
    std::string s;
    AppendShort(j, s, kShownChars);
    if (s.size() > kShownChars) s = s.substr(0, kShownChars - 3) + "...";
    return s;
}

// A JSON path as shown: each key escaped and cut, and a long path cut in the middle.
std::string ShownPath(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 1; start <= path.size();) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(Escaped(std::string_view(path).substr(start, slash - start), 40));
        start = slash + 1;
    }
    constexpr size_t kEnds = 6;
    std::string out;
    for (size_t i = 0; i < parts.size(); i++) {
        if (parts.size() > 3 * kEnds && i == kEnds) {
            out += "/...(" + std::to_string(parts.size() - 2 * kEnds) + " more)...";
            i = parts.size() - kEnds;
        }
        out += "/" + parts[i];
    }
    return out;
}

// Bounds on what a scene may ask for, so a broken or hostile file stops with a message instead of
// exhausting the stack or memory. The game's own scenes stay far inside them.
constexpr size_t kMaxSceneBytes = 64u << 20;
constexpr int kMaxJsonDepth = 128;     // nested arrays and objects in one file
constexpr int kMaxObjectDepth = 48;    // objects inside objects, through includes and templates too
constexpr size_t kMaxObjects = 200000;  // objects in one scene, every copy counted

// The JSON path of the first value nested deeper than kMaxJsonDepth, if any. Walks with its own
// stack: the tree may be far deeper than the call stack could follow.
std::optional<std::string> TooDeep(const Json& root) {
    struct Level {
        const Json* j;
        Json::const_iterator it;
        size_t index;
        std::string key;
    };
    std::vector<Level> stack;
    auto push = [&](const Json& j) {
        if (j.is_object() || j.is_array()) stack.push_back({&j, j.begin(), 0, {}});
    };
    push(root);
    while (!stack.empty()) {
        if (stack.size() > static_cast<size_t>(kMaxJsonDepth)) {
            std::string path;
            for (size_t i = 0; i + 1 < stack.size(); i++) path += "/" + stack[i].key;
            return path;
        }
        Level& top = stack.back();
        if (top.it == top.j->end()) {
            stack.pop_back();
            continue;
        }
        top.key = top.j->is_object() ? top.it.key() : std::to_string(top.index);
        const Json& child = *top.it;
        ++top.it;
        top.index++;
        push(child);
    }
    return std::nullopt;
}

size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string Suggest(const std::string& name, const std::vector<std::string>& known) {
    std::string best;
    size_t bestD = 4;  // further than this is no typo
    for (auto& k : known)
        if (size_t d = EditDistance(name, k); d < bestD) {
            bestD = d;
            best = k;
        }
    return best.empty() ? "" : " (did you mean \"" + best + "\"?)";
}

struct SceneFile {
    std::string name;  // as shown in messages
    std::filesystem::path dir;
    Json json;
};

// A layer of keys over an object: an include or template object's own name/position/... .
struct Layer {
    const Json* json;
    int file;
    std::string path;
};

// One object of the expanded tree, before anything is created: includes are read and templates
// copied here, so every object exists before a single reference is resolved.
struct Node {
    enum class State : uint8_t { Plain, Pending, Resolving };
    const Json* obj = nullptr;  // the definition with components (null while a template is pending)
    int file = 0;
    std::string path;           // of obj in its file
    std::vector<Layer> layers;  // later layers win
    State state = State::Plain;
    std::string templatePath;
    int templateFile = 0;
    std::string templateJsonPath;
    std::vector<Node> children;
};

struct Value {
    const Json* json;
    int file;
    std::string path;
};

class Loader final : public LoadContext {
public:
    explicit Loader(World& w) : world_(w) {}

    int AddText(std::string_view text, std::string name, std::filesystem::path dir) {
        SceneFile f;
        f.name = std::move(name);
        f.dir = std::move(dir);
        files_.push_back(std::move(f));
        int index = static_cast<int>(files_.size()) - 1;
        cur_ = index;
        files_[index].json = Parse(text, files_[index].name);
        if (auto deep = TooDeep(files_[index].json))
            throw SceneError(files_[index].name + ": " + ShownPath(*deep) + ": expected arrays and objects nested at most " +
                             std::to_string(kMaxJsonDepth) + " deep");
        return index;
    }

    // The file's canonical name, asked of the file system once per name (a file included many
    // times would otherwise cost a walk of its folders each time).
    const std::string& CanonicalKey(const std::filesystem::path& path) {
        auto [it, added] = canonical_.try_emplace(path.string());
        if (added) {
            std::error_code ec;
            std::filesystem::path canon = std::filesystem::weakly_canonical(path, ec);
            it->second = (ec ? path : canon).string();
        }
        return it->second;
    }

    int OpenFile(const std::filesystem::path& path) {
        const std::string key = CanonicalKey(path);
        if (auto it = byPath_.find(key); it != byPath_.end()) return it->second;
        std::string text, why;
        if (!ReadRegularFile(path, kMaxSceneBytes, text, why))
            throw SceneError(path.string() + ": cannot be read: expected a scene file there (" + why + ")");
        int index = AddText(text, path.string(), path.parent_path());
        byPath_[key] = index;
        return index;
    }

    std::vector<GameObject*> Run(int file, Transform* parent, bool bringUp) {
        world_.BeginLoad();
        parent_ = parent;
        try {
            const Json& objs = SceneObjects(file);
            for (size_t i = 0; i < objs.size(); i++) top_.push_back(Expand(objs[i], file, "/objects/" + std::to_string(i), 1));
            for (auto& n : top_) ResolveAll(n, 1);
            for (auto& n : top_) Build(n, parent);
            // References last: every object of the scene exists now. A fixup may defer another.
            for (size_t i = 0; i < fixups_.size(); i++) {
                cur_ = fixups_[i].first;
                auto fn = std::move(fixups_[i].second);
                fn();
            }
            // Rules across objects, now that every reference is set.
            for (const Built& b : checks_) {
                try {
                    CheckRequired(*b.comp, *b.type);
                    if (b.type->checkScene) b.type->checkScene(*b.comp);
                } catch (const SceneError& e) {
                    throw SceneError(files_[static_cast<size_t>(b.file)].name + ": " + b.path + ": " + e.what());
                }
            }
        } catch (...) {
            // Nothing of a broken scene stays behind, and none of its components came up.
            for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) world_.DestroyImmediate(*it);
            world_.EndLoad();
            throw;
        }
        if (bringUp) world_.EndLoad();
        return roots_;
    }

    // The wiring a component cannot do without, checked once the scene is whole.
    static void CheckRequired(const Component& c, const TypeInfo& t) {
        for (const FieldInfo& f : t.fields)
            if (f.missing && f.missing(c))
                throw SceneError(Quoted(c.gameObject()->Path()) + " " + t.name + " has no " + f.name + ": expected " +
                                 f.needs);
    }

    // ---- LoadContext ----
    void Defer(std::function<void()> fixup) override { fixups_.emplace_back(cur_, std::move(fixup)); }

    // "/Root/Child" from the scene root; "./Child", "../Sibling" from `from`, where ".." above a root
    // object reaches the scene root, so root objects see each other as siblings.
    GameObject* ResolvePath(const std::string& path, GameObject* from, const std::string& jsonPath) override {
        const std::string missing = "the path of an object in the scene (nothing at " + Quoted(path) + ")";
        if (!path.empty() && path[0] == '/') {
            GameObject* go = world_.Find(path);
            if (!go) Fail(jsonPath, missing);
            return go;
        }
        bool relative = path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0;
        if (!relative || !from) Fail(jsonPath, "an object path starting with \"/\", \"./\" or \"../\"");
        Transform* cur = from->transform();  // null: at the scene root
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            start = slash == std::string::npos ? path.size() + 1 : slash + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (!cur) Fail(jsonPath, missing);
                cur = cur->parent();
                continue;
            }
            if (cur) {
                cur = cur->Find(part);
            } else {
                GameObject* root = world_.Find("/" + part);
                cur = root ? root->transform() : nullptr;
            }
            if (!cur) Fail(jsonPath, missing);
        }
        if (!cur) Fail(jsonPath, missing);
        return cur->gameObject();
    }

    [[noreturn]] void Fail(const std::string& jsonPath, const std::string& expected) override {
        const SceneFile& f = files_[static_cast<size_t>(cur_)];
        std::string msg = f.name + ": " + (jsonPath.empty() ? std::string("top level") : ShownPath(jsonPath)) +
                          ": expected " + expected;
        if (unknownKey_) throw SceneError(msg);  // the value under a misspelt key says nothing
        try {
            Json::json_pointer ptr(jsonPath);
            if (!jsonPath.empty() && f.json.contains(ptr)) {
                std::string found = Short(f.json.at(ptr));
                if (expected.find(found) == std::string::npos) msg += ", found " + found;
            }
        } catch (const Json::exception&) {
            // a path the file cannot show a value for
        }
        throw SceneError(msg);
    }

private:
    [[noreturn]] void FailIn(int file, const std::string& jsonPath, const std::string& expected) {
        cur_ = file;
        Fail(jsonPath, expected);
    }
    [[noreturn]] void FailKey(int file, const std::string& jsonPath, const std::string& expected) {
        unknownKey_ = true;
        FailIn(file, jsonPath, expected);
    }

    Json Parse(std::string_view text, const std::string& name) {
        try {
            return Json::parse(text.begin(), text.end());
        } catch (const Json::parse_error& e) {
            size_t line = 1, col = 1;
            size_t end = std::min(text.size(), e.byte > 0 ? static_cast<size_t>(e.byte - 1) : 0);
            for (size_t i = 0; i < end; i++) {
                if (text[i] == '\n') {
                    line++;
                    col = 1;
                } else {
                    col++;
                }
            }
            std::string why = e.what();
            // nlohmann says "[json.exception.parse_error.101] parse error at line 1, column 2: <why>".
            if (size_t c = why.find("column"); c != std::string::npos)
                if (size_t colon = why.find(": ", c); colon != std::string::npos) why = why.substr(colon + 2);
            throw SceneError(name + ": line " + std::to_string(line) + ", column " + std::to_string(col) +
                             ": expected valid JSON (" + Escaped(why, 160) + ")");
        }
    }

    const Json& SceneObjects(int file) {
        const Json& top = files_[static_cast<size_t>(file)].json;
        if (!top.is_object()) FailIn(file, "", "an object {\"objects\": [...]}");
        for (auto& [k, v] : top.items())
            if (k != "objects" && !IsComment(k)) FailKey(file, "/" + k, "only \"objects\" at the top level");
        auto it = top.find("objects");
        if (it == top.end() || !it->is_array()) FailIn(file, "/objects", "an array of objects under \"objects\"");
        return *it;
    }

    // Counts an object of the expanded tree against the bounds.
    void CountObject(int file, const std::string& path, int depth, size_t count = 1) {
        if (depth > kMaxObjectDepth)
            FailIn(file, path, "objects nested at most " + std::to_string(kMaxObjectDepth) +
                                   " deep (children, includes and template copies together)");
        objects_ += count;
        if (objects_ > kMaxObjects)
            FailIn(file, path, "a scene of at most " + std::to_string(kMaxObjects) +
                                   " objects (includes and template copies counted each time)");
    }

    Node Expand(const Json& j, int file, const std::string& path, int depth) {
        if (!j.is_object()) FailIn(file, path, "an object {\"name\": ..., \"components\": [...]}");
        CountObject(file, path, depth);
        bool include = j.contains("include"), copy = j.contains("template");
        if (include && copy) FailIn(file, path + "/template", "either \"include\" or \"template\", not both");
        if (include || copy) {
            const char* what = include ? "include" : "template";
            for (auto& [k, v] : j.items())
                if (k != what && !IsOverride(k) && !IsComment(k))
                    FailKey(file, path + "/" + k,
                           std::string("only name, active, position, rotation, scale and tag next to \"") + what + "\"");
            return include ? Include(j, file, path, depth) : Template(j, file, path);
        }
        for (auto& [k, v] : j.items())
            if (!IsObjectKey(k) && !IsComment(k))
                FailKey(file, path + "/" + k,
                       "an object key (name, active, position, rotation, scale, tag, components, children, include, template)");
        Node n;
        n.obj = &j;
        n.file = file;
        n.path = path;
        if (auto it = j.find("components"); it != j.end() && !it->is_array())
            FailIn(file, path + "/components", "an array of components");
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) FailIn(file, path + "/children", "an array of objects");
            for (size_t i = 0; i < it->size(); i++)
                n.children.push_back(Expand((*it)[i], file, path + "/children/" + std::to_string(i), depth + 1));
        }
        return n;
    }

    Node Include(const Json& j, int file, const std::string& path, int depth) {
        const Json& name = j["include"];
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            FailIn(file, path + "/include", "the name of a scene file to include");
        std::filesystem::path p = files_[static_cast<size_t>(file)].dir / name.get<std::string>();
        const std::string key = CanonicalKey(p);
        if (std::find(including_.begin(), including_.end(), key) != including_.end())
            FailIn(file, path + "/include", "a file that does not include itself");
        int inc;
        try {
            inc = OpenFile(p);
        } catch (const SceneError& e) {
            FailIn(file, path + "/include", std::string("a readable scene file (") + e.what() + ")");
        }
        const Json& objs = SceneObjects(inc);
        if (objs.size() != 1)
            FailIn(file, path + "/include",
                   "a file with exactly one root object (it has " + std::to_string(objs.size()) + ")");
        including_.push_back(key);
        // The included root stands where the include is: same depth, the include already counted.
        objects_--;
        Node n = Expand(objs[0], inc, "/objects/0", depth);
        including_.pop_back();
        n.layers.push_back({&j, file, path});
        return n;
    }

    Node Template(const Json& j, int file, const std::string& path) {
        const Json& t = j["template"];
        if (!t.is_string() || t.get_ref<const std::string&>().size() < 2 || t.get_ref<const std::string&>()[0] != '/')
            FailIn(file, path + "/template", "the absolute path of the object to copy, such as \"/Templates/Mine\"");
        Node n;
        n.state = Node::State::Pending;
        n.templatePath = t.get<std::string>();
        n.templateFile = file;
        n.templateJsonPath = path + "/template";
        n.layers.push_back({&j, file, path});
        return n;
    }

    std::optional<Value> Key(const Node& n, const char* key) const {
        for (auto it = n.layers.rbegin(); it != n.layers.rend(); ++it)
            if (auto f = it->json->find(key); f != it->json->end()) return Value{&*f, it->file, it->path + "/" + key};
        if (n.obj)
            if (auto f = n.obj->find(key); f != n.obj->end()) return Value{&*f, n.file, n.path + "/" + key};
        return std::nullopt;
    }

    std::string NameOf(Node& n) {
        if (n.state != Node::State::Plain && !Key(n, "name")) Resolve(n);
        auto v = Key(n, "name");
        if (!v) return "GameObject";
        if (!v->json->is_string()) FailIn(v->file, v->path, "a string");
        return v->json->get<std::string>();
    }

    // Finds a template source by path in the expanded tree, copying pending templates on the way.
    Node& FindNode(const std::string& path, int file, const std::string& jsonPath, int& depth) {
        std::vector<Node>* level = &top_;
        Node* cur = nullptr;
        depth = 0;
        size_t start = 1;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            start = slash == std::string::npos ? path.size() + 1 : slash + 1;
            if (part.empty()) continue;
            Node* next = nullptr;
            for (Node& c : *level)
                // A copy still being made cannot be a source: copying it would never end.
                if (c.state != Node::State::Resolving && NameOf(c) == part) {
                    next = &c;
                    break;
                }
            if (!next) FailIn(file, jsonPath, "the path of an object in this scene to copy (nothing at " + Quoted(path) + ")");
            cur = next;
            depth++;
            Resolve(*cur);
            level = &cur->children;
        }
        if (!cur) FailIn(file, jsonPath, "the path of an object to copy");
        return *cur;
    }

    static size_t SubtreeSize(const Node& n) {
        size_t size = 1;
        for (const Node& c : n.children) size += SubtreeSize(c);
        return size;
    }

    void Resolve(Node& n) {
        if (n.state == Node::State::Plain) return;
        if (n.state == Node::State::Resolving)
            FailIn(n.templateFile, n.templateJsonPath, "a template that does not contain this copy of itself");
        // A template of a template of ... is followed on the call stack: bound the chain.
        if (++resolving_ > kMaxObjectDepth)
            FailIn(n.templateFile, n.templateJsonPath,
                   "templates copying templates at most " + std::to_string(kMaxObjectDepth) + " deep");
        n.state = Node::State::Resolving;
        int srcDepth = 0;
        Node& src = FindNode(n.templatePath, n.templateFile, n.templateJsonPath, srcDepth);
        ResolveAll(src, srcDepth);
        // Counted before the copy is made: copies of copies double quickly.
        CountObject(n.templateFile, n.templateJsonPath, 0, SubtreeSize(src) - 1);
        resolving_--;
        n.obj = src.obj;
        n.file = src.file;
        n.path = src.path;
        std::vector<Layer> layers = src.layers;  // the source's own overrides, then the copy's
        layers.insert(layers.end(), n.layers.begin(), n.layers.end());
        n.layers = std::move(layers);
        n.children = src.children;
        n.state = Node::State::Plain;
    }

    // Copies every template under `n`, which sits `depth` objects deep.
    void ResolveAll(Node& n, int depth) {
        Resolve(n);
        for (Node& c : n.children) {
            if (depth + 1 > kMaxObjectDepth) CountObject(c.file, c.path, depth + 1, 0);
            ResolveAll(c, depth + 1);
        }
    }

    template <class V>
    bool ReadKey(const Node& n, const char* key, V& out) {
        auto v = Key(n, key);
        if (!v) return false;
        cur_ = v->file;
        FieldTraits<V>::Read(*v->json, out, *this, v->path);
        return true;
    }

    GameObject* Build(const Node& n, Transform* parent) {
        std::string name = "GameObject";
        ReadKey(n, "name", name);
        GameObject* go = world_.CreateGameObject(name, parent);
        if (parent == parent_) roots_.push_back(go);
        ReadKey(n, "tag", go->tag);
        Transform* t = go->transform();
        ReadKey(n, "position", t->localPosition);
        ReadKey(n, "rotation", t->localRotation);
        ReadKey(n, "scale", t->localScale);
        bool active = true;
        if (ReadKey(n, "active", active) && !active) go->SetActive(false);

        if (auto it = n.obj->find("components"); it != n.obj->end()) {
            cur_ = n.file;
            for (size_t i = 0; i < it->size(); i++) AddComponent(go, (*it)[i], n.path + "/components/" + std::to_string(i));
        }
        for (const Node& c : n.children) Build(c, t);
        return go;
    }

    // {"type": "ClassName", "Field": value, ...}, or {"ClassName": {"Field": value, ...}} for a class
    // with a field that is itself called "type".
    void AddComponent(GameObject* go, const Json& c, const std::string& path) {
        const char* expected = "a component {\"type\": \"ClassName\", \"Field\": value, ...} or {\"ClassName\": {...}}";
        if (!c.is_object()) Fail(path, expected);
        const Json* fields = &c;
        std::string fieldsPath = path;
        std::string cls;
        if (auto type = c.find("type"); type != c.end()) {
            if (!type->is_string()) Fail(path + "/type", "the component's class name");
            cls = type->get<std::string>();
        } else {
            for (auto& [k, v] : c.items()) {
                if (IsComment(k)) continue;
                if (!cls.empty() || !v.is_object()) Fail(path, expected);
                cls = k;
                fields = &v;
                fieldsPath = path + "/" + k;
            }
            if (cls.empty()) Fail(path, expected);
        }
        const std::string classPath = fields == &c ? path + "/type" : fieldsPath;
        auto& registry = TypeRegistry::Get();
        if (cls == "Transform") Fail(classPath, "a component class; the transform is the object's position, rotation and scale");
        const TypeInfo* ti = registry.Find(cls);
        if (!ti) Fail(classPath, "a registered component class" + Suggest(cls, registry.Names()));
        Component* comp = go->AddComponentOfType(*ti);
        if (ti->checkScene || ti->HasRequired()) checks_.push_back({comp, ti, cur_, path});
        self = go;
        for (auto& [k, v] : fields->items()) {
            if ((fields == &c && k == "type") || IsComment(k)) continue;
            const std::string fp = fieldsPath + "/" + k;
            const FieldInfo* f = ti->Field(k);
            if (!f && k == "enabled") {
                bool on = true;
                FieldTraits<bool>::Read(v, on, *this, fp);
                comp->SetEnabled(on);
                continue;
            }
            if (!f) {
                std::vector<std::string> names;
                std::string list;
                for (auto& fi : ti->fields) {
                    names.push_back(fi.name);
                    list += (list.empty() ? "" : ", ") + fi.name;
                }
                FailKey(cur_, fp, "a field of " + cls + Suggest(k, names) + (list.empty() ? "; it has none" : "; its fields: " + list));
            }
            f->read(*comp, v, *this, fp);
        }
    }

    World& world_;
    std::deque<SceneFile> files_;  // a deque keeps the parsed JSON in place while includes are added
    std::map<std::string, int> byPath_;
    std::map<std::string, std::string> canonical_;
    std::vector<std::string> including_;
    std::vector<Node> top_;
    std::vector<std::pair<int, std::function<void()>>> fixups_;
    std::vector<GameObject*> roots_;
    struct Built {
        Component* comp;
        const TypeInfo* type;
        int file;
        std::string path;
    };
    std::vector<Built> checks_;
    Transform* parent_ = nullptr;
    int cur_ = 0;
    bool unknownKey_ = false;
    size_t objects_ = 0;  // of the expanded tree, copies included
    int resolving_ = 0;   // templates being copied, one inside another
};

std::filesystem::path UnderAssets(const std::filesystem::path& file) {
    return file.is_absolute() ? file : AssetsRoot() / file;
}

}  // namespace

std::filesystem::path AssetsRoot() {
    if (!g_assetsRoot.empty()) return g_assetsRoot;
    if (const char* env = std::getenv("ICE_ASSETS"); env && *env) return env;
    std::filesystem::path src = SourceTreeAssets();
    std::error_code ec;
    if (!src.empty() && std::filesystem::is_directory(src / "scenes", ec)) return src;
    return "assets";
}

void SetAssetsRoot(std::filesystem::path root) { g_assetsRoot = std::move(root); }

std::vector<GameObject*> SceneLoader::LoadFile(World& world, const std::filesystem::path& file, Transform* parent) {
    Loader l(world);
    int f = l.OpenFile(UnderAssets(file));
    return l.Run(f, parent, true);
}

std::vector<GameObject*> SceneLoader::LoadText(World& world, std::string_view text, const std::string& fileName,
                                               Transform* parent) {
    Loader l(world);
    std::filesystem::path dir = std::filesystem::path(fileName).parent_path();
    int f = l.AddText(text, fileName, dir.empty() ? AssetsRoot() / "scenes" : dir);
    return l.Run(f, parent, true);
}

void SceneLoader::Check(const std::filesystem::path& file) {
    World scratch;
    Loader l(scratch);
    int f = l.OpenFile(UnderAssets(file));
    l.Run(f, nullptr, false);
}

}  // namespace eng
