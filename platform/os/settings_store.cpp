/*
 * Keeps a registry-like tree of keys and values in memory and mirrors it to one text file. Reading
 * operations call refresh, which parses the file again if its time or size changed. Changing
 * operations pass a step to change, which takes a lock shared between processes, rereads the file,
 * runs the step and lets it call save. Keys are a flat list of full paths, so parents and children
 * are found by comparing path prefixes. Paths must go through normalizeKey before they reach find
 * or exists.
 */
#include "platform/os/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace os {

namespace {

namespace fs = std::filesystem;

// Components joined by single backslashes; empty components (doubled or outer backslashes)
// dropped.
std::string normalizeKey(std::string_view key) {
    std::string out;
    size_t i = 0;
    while (i <= key.size()) {
        // With no further backslash, min turns npos into the key's length, so the last component
        // ends there and i then passes the end. "\A\\B\" gives "A\B".
        size_t end = std::min(key.find('\\', i), key.size());
        if (end > i) {
            if (!out.empty()) out += '\\';
            out.append(key.substr(i, end - i));
        }
        i = end + 1;
    }
    return out;
}

// True for keys strictly below key. The backslash test keeps "A\Bc" from counting as a subkey of
// "A\B".
bool startsWithKey(std::string_view path, std::string_view key) {
    return path.size() > key.size() && path[key.size()] == '\\' &&
           sameName(path.substr(0, key.size()), key);
}

// Writes the escapes that unquote takes away: C:\a becomes "C:\\a".
std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// A quoted text from position i of line; i moves past the closing quote.
std::optional<std::string> unquote(std::string_view line, size_t& i) {
    if (i >= line.size() || line[i] != '"') return std::nullopt;
    std::string out;
    for (++i; i < line.size(); ++i) {
        // The character after a backslash is taken as it is. A backslash that ends the line
        // escapes nothing, and the text then counts as unclosed.
        if (line[i] == '\\' && i + 1 < line.size()) {
            out += line[++i];
        } else if (line[i] == '"') {
            ++i;
            return out;
        } else {
            out += line[i];
        }
    }
    return std::nullopt;
}

std::string formatValue(const StoredValue& v) {
    switch (v.kind) {
        case StoredValue::Kind::Dword: {
            char buffer[16];
            // Padded to eight digits because parseValue accepts no other length: 5 is written as
            // dword:00000005.
            std::snprintf(buffer, sizeof buffer, "dword:%08x", v.number);
            return buffer;
        }
        case StoredValue::Kind::Other:
            // Written back exactly as read, so kinds of value this store does not interpret
            // survive a save.
            return v.text;
        case StoredValue::Kind::String:
            break;
    }
    return quote(v.text);
}

StoredValue parseValue(std::string_view text) {
    StoredValue v;
    size_t i = 0;
    // A string must end at its closing quote; with anything after it the value is kept as Other.
    if (auto s = unquote(text, i); s && i == text.size()) {
        v.text = *s;
        return v;
    }
    // 14 is the 6 characters of "dword:" plus eight hexadecimal digits. This check keeps stoul
    // from throwing and the number within 32 bits.
    if (text.size() == 14 && text.substr(0, 6) == "dword:" &&
        text.find_first_not_of("0123456789abcdefABCDEF", 6) == std::string_view::npos) {
        v.kind = StoredValue::Kind::Dword;
        v.number = static_cast<uint32_t>(std::stoul(std::string(text.substr(6)), nullptr, 16));
        return v;
    }
    v.kind = StoredValue::Kind::Other;
    v.text = text;
    return v;
}

fs::path& chosenFile() {
    static fs::path file;
    return file;
}

}  // namespace

// Nothing is read yet; the first operation loads the file.
SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {}

void SettingsStore::refresh() {
    std::error_code ec;
    const bool present = fs::is_regular_file(file_, ec);
    const auto time = present ? fs::last_write_time(file_, ec) : fs::file_time_type{};
    const uintmax_t size = present ? fs::file_size(file_, ec) : 0;
    // A missing file counts as a zero time and size 0, and leaves the store without keys.
    if (loaded_ && time == loadedTime_ && size == loadedSize_) return;
    loaded_ = true;
    // The time and size are those from before the read. If the file is replaced in between, they
    // no longer match and the next refresh reads again.
    loadedTime_ = time;
    loadedSize_ = size;
    keys_.clear();
    if (!present) return;
    // Read only as a regular file: a pipe put at the name since the look above is not waited on.
    std::istringstream in(readRegularFile(file_).value_or(""));
    // Points into keys_, which may move when a key is added; it is set anew at that same moment.
    Key* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        // save ends lines with \r\n and getline takes off just the \n.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view l = line;
        if (l.size() >= 2 && l.front() == '[' && l.back() == ']') {
            std::string path = normalizeKey(l.substr(1, l.size() - 2));
            // A section that appears twice, even in another case, is merged into the first one.
            current = find(path);
            if (!current) current = &keys_.emplace_back(Key{path, {}});
            continue;
        }
        if (!current) continue;  // the header line, comments
        size_t i = 0;
        std::optional<std::string> name;
        if (l.starts_with("@")) {
            name = std::string();
            i = 1;
        } else {
            name = unquote(l, i);
        }
        // Lines that are not name=value are skipped and not remembered, so the next save leaves
        // them out of the file.
        if (!name || i >= l.size() || l[i] != '=') continue;
        current->values.emplace_back(*name, parseValue(l.substr(i + 1)));
    }
}

// Writes the whole list, not just what changed, so it must follow a fresh read under the lock:
// call it from a step of change.
int SettingsStore::save() {
    std::ostringstream out;
    out << "REGEDIT4\r\n";
    for (const Key& key : keys_) {
        out << "\r\n[" << key.path << "]\r\n";
        for (const auto& [name, value] : key.values)
            out << (name.empty() ? std::string("@") : quote(name)) << '=' << formatValue(value)
                << "\r\n";
    }
    if (!replaceFileContents(file_, out.str())) return kRegAccessDenied;
    std::error_code ec;
    // Takes note of the file just written, so the next refresh does not read back our own save.
    loadedTime_ = fs::last_write_time(file_, ec);
    loadedSize_ = fs::file_size(file_, ec);
    return kRegOk;
}

// A step must not call change again, directly or through flush or setValue: flock treats a second
// opening of the lock file as another holder, and the process would wait for itself.
int SettingsStore::change(const std::function<int()>& step) {
    std::error_code ec;
    // The lock file lives in this folder, so it has to exist first. An error is not looked at
    // here: if the folder is missing, opening the lock fails.
    fs::create_directories(file_.parent_path(), ec);
    // The store file itself is replaced by each save, so the lock lives on a file of its own,
    // made in a folder others may write: a link planted at its name is not followed.
    const fs::path lockFile = fs::path(file_).concat(".lock");
    const int fd = openToWrite(lockFile, O_RDWR | O_CREAT);
    if (fd < 0) return kRegAccessDenied;
    // A signal can interrupt the wait, which is then taken up again.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Another process may have saved within the same clock tick and size: read it again.
    loaded_ = false;
    int result = kRegAccessDenied;
    // Closing the descriptor releases the lock, so it is closed on an exception too, before that
    // goes on to the caller.
    try {
        refresh();
        result = step();
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return result;
}

// The pointer is valid until keys_ gains or loses an element.
SettingsStore::Key* SettingsStore::find(std::string_view key) {
    for (Key& k : keys_)
        if (sameName(k.path, key)) return &k;
    return nullptr;
}

bool SettingsStore::exists(std::string_view key) {
    // A single component is a root and exists without being stored; any non-empty name counts.
    if (key.find('\\') == std::string_view::npos) return !key.empty();
    if (find(key)) return true;
    // A key also exists when just its subkeys have sections: [R\A\B] alone makes "R\A" exist,
    // though find returns null for it.
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const Key& k) { return startsWithKey(k.path, key); });
}

int SettingsStore::openKey(std::string_view key) {
    refresh();
    return exists(normalizeKey(key)) ? kRegOk : kRegNotFound;
}

int SettingsStore::createKey(std::string_view key) {
    return change([&] {
        const std::string path = normalizeKey(key);
        if (path.empty()) return kRegNotFound;
        bool added = false;
        // Walks the prefixes from the top: for "R\A\B" they are "R", skipped as a root, then "R\A"
        // and "R\A\B". The last turn has slash at npos, and substr then gives the whole path.
        for (size_t slash = path.find('\\');; slash = path.find('\\', slash + 1)) {
            const std::string prefix = path.substr(0, slash);
            if (prefix.find('\\') != std::string::npos && !find(prefix)) {
                keys_.push_back(Key{prefix, {}});
                added = true;
            }
            if (slash == std::string::npos) break;
        }
        // Nothing is written when the whole chain was already there.
        return added ? save() : kRegOk;
    });
}

int SettingsStore::queryValue(std::string_view key, std::string_view name, StoredValue* value) {
    refresh();
    Key* k = find(normalizeKey(key));
    if (!k) return kRegNotFound;
    for (const auto& [n, v] : k->values)
        if (sameName(n, name)) {
            *value = v;
            return kRegOk;
        }
    return kRegNotFound;
}

int SettingsStore::setValue(std::string_view key, std::string_view name, const StoredValue& value) {
    return change([&] {
        const std::string path = normalizeKey(key);
        if (!exists(path)) return kRegNotFound;
        Key* k = find(path);
        // The key exists without a section of its own: either a root, which is refused, or a key
        // known through its subkeys, which gets its section now.
        if (!k) {
            if (path.find('\\') == std::string::npos)
                return kRegAccessDenied;  // no values on a root
            k = &keys_.emplace_back(Key{path, {}});
        }
        auto it = std::find_if(k->values.begin(), k->values.end(),
                               [&](const auto& nv) { return sameName(nv.first, name); });
        // Just the value is replaced, so the name keeps the case it was first written with.
        if (it != k->values.end())
            it->second = value;
        else
            k->values.emplace_back(std::string(name), value);
        return save();
    });
}

int SettingsStore::deleteValue(std::string_view key, std::string_view name) {
    return change([&] {
        Key* k = find(normalizeKey(key));
        if (!k) return kRegNotFound;
        auto it = std::find_if(k->values.begin(), k->values.end(),
                               [&](const auto& nv) { return sameName(nv.first, name); });
        if (it == k->values.end()) return kRegNotFound;
        k->values.erase(it);
        return save();
    });
}

int SettingsStore::deleteKey(std::string_view key) {
    return change([&] {
        const std::string path = normalizeKey(key);
        if (path.find('\\') == std::string::npos)
            return path.empty() ? kRegNotFound : kRegAccessDenied;
        if (!exists(path)) return kRegNotFound;
        // Past this check the key has no subkeys, so it exists through its own section, which is
        // the one erased below.
        if (std::any_of(keys_.begin(), keys_.end(),
                        [&](const Key& k) { return startsWithKey(k.path, path); }))
            return kRegAccessDenied;
        std::erase_if(keys_, [&](const Key& k) { return sameName(k.path, path); });
        return save();
    });
}

int SettingsStore::subkeys(std::string_view key, std::vector<std::string>* names) {
    refresh();
    // Emptied before the key is checked, so the caller gets no old names with kRegNotFound.
    names->clear();
    const std::string path = normalizeKey(key);
    if (!exists(path)) return kRegNotFound;
    for (const Key& k : keys_) {
        if (!startsWithKey(k.path, path)) continue;
        // The first component below the key: under "R\A", the path "R\A\B\C" gives "B". Several
        // paths can give the same child, hence the duplicate test.
        std::string_view rest = std::string_view(k.path).substr(path.size() + 1);
        std::string child(rest.substr(0, rest.find('\\')));
        if (std::none_of(names->begin(), names->end(),
                         [&](const std::string& n) { return sameName(n, child); }))
            names->push_back(child);
    }
    std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
        return rt::upper(a) < rt::upper(b);
    });
    return kRegOk;
}

int SettingsStore::flush() {
    // Since change rereads the file first, this writes its present contents again, or creates it
    // with the header alone.
    return change([&] { return save(); });
}

SettingsStore& settingsStore() {
    static SettingsStore* store = nullptr;
    static fs::path storeFile;
    fs::path wanted = chosenFile();
    if (wanted.empty()) {
        fs::path config = specialFolder(SpecialFolder::AppData);
        // Without a configuration folder the store falls back to registry.ini in the current
        // folder.
        wanted = config.empty() ? fs::path("registry.ini") : config / "suite" / "registry.ini";
    }
    // Choosing another file destroys the old store, so a reference from an earlier call must not
    // be kept across setSettingsFile or resetSettingsStore.
    if (!store || storeFile != wanted) {
        delete store;
        store = new SettingsStore(wanted);
        storeFile = wanted;
    }
    return *store;
}

void setSettingsFile(fs::path file) {
    // Takes effect at the next call of settingsStore, which compares this path with the one in
    // use.
    chosenFile() = std::move(file);
}

void resetSettingsStore() {
    chosenFile().clear();
}

}  // namespace os
