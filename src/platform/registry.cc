#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/case_fold.h"
#include "platform/desktop_entry.h"
#include "platform/host_files.h"

namespace px {
namespace {

struct Value {
  std::string name;
  std::string data;
};

struct Key {
  std::string name;
  std::vector<Value> values;
  // Lines of the file that do not parse, written back as they stand: a rewrite must not drop
  // what it does not understand (a hand edit gone wrong, an entry of a later version).
  std::vector<std::string> unparsed;
  bool named = true;  // false: lines outside any key, kept as they stand
};

using Store = std::vector<Key>;

bool IsRunKey(std::string_view key) { return EqualUpperAZ(key, kRunKey); }

std::string RegistryPath(const Environment& env) { return ConfigFolder(env) + "/registry"; }

// ---- the file ----------------------------------------------------------------------------

bool MustEscape(char c, bool name) {
  if (c == '%' || c == '\n' || c == '\r') return true;
  return name && (c == '=' || c == '[' || c == ']' || c == '#');
}

void AppendEscaped(std::string* out, std::string_view text, bool name) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    if (MustEscape(c, name)) {
      const unsigned char b = static_cast<unsigned char>(c);
      *out += '%';
      *out += kHex[b >> 4];
      *out += kHex[b & 15];
    } else {
      *out += c;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A "%" without two hex digits after it is taken as it stands.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FormatStore(const Store& store) {
  std::string text =
      "# Paxtrel registry. [key] lines, then name=data lines; %XX stands for the byte XX.\n";
  for (const Key& key : store) {
    if (key.named) {
      text += '[';
      AppendEscaped(&text, key.name, true);
      text += "]\n";
    }
    for (const Value& value : key.values) {
      AppendEscaped(&text, value.name, true);
      text += '=';
      AppendEscaped(&text, value.data, false);
      text += '\n';
    }
    for (const std::string& line : key.unparsed) {
      text += line;
      text += '\n';
    }
  }
  return text;
}

Key* FindKey(Store& store, std::string_view name) {
  for (Key& key : store)
    if (key.named && EqualUpperAZ(key.name, name)) return &key;
  return nullptr;
}

Value* FindValue(Key& key, std::string_view name) {
  for (Value& value : key.values)
    if (EqualUpperAZ(value.name, name)) return &value;
  return nullptr;
}

// Lines that do not parse, and values before the first key line or after a key line that does
// not parse, are kept as they stand (in a key that is not named). Comments and empty lines are
// dropped. A repeated key or value name joins the first one.
Store ParseStore(std::string_view text) {
  Store store;
  Key* current = nullptr;
  auto keep = [&](std::string_view line) {
    if (!current) {
      store.push_back(Key{});
      store.back().named = false;
      current = &store.back();
    }
    current->unparsed.emplace_back(line);
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 2) {
        current = nullptr;
        keep(line);
        continue;
      }
      std::string name = Unescape(line.substr(1, line.size() - 2));
      current = FindKey(store, name);
      if (!current) {
        store.push_back(Key{std::move(name), {}, {}});
        current = &store.back();
      }
      continue;
    }
    size_t equals = line.find('=');
    if (!current || !current->named || equals == std::string_view::npos) {
      keep(line);
      continue;
    }
    std::string name = Unescape(line.substr(0, equals));
    std::string data = Unescape(line.substr(equals + 1));
    if (Value* value = FindValue(*current, name)) {
      value->data = std::move(data);
    } else {
      current->values.push_back(Value{std::move(name), std::move(data)});
    }
  }
  return store;
}

Store LoadStore(const Environment& env) {
  std::string text;
  ReadHostFile(RegistryPath(env), &text);
  return ParseStore(text);
}

// Waits for the lock file's exclusive lock; where it cannot be had, closes the file and says why.
IoStatus LockOrClose(int lockFd, bool writing) {
  while (flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      IoStatus s = IoStatusFromErrno(errno, writing);
      close(lockFd);
      return s;
    }
  }
  return kIoOk;
}

// Reads, changes and rewrites the store while holding the lock file, so that the three
// programs never lose one another's changes. `change` returns kIoOk when the store is to be
// written back, anything else to leave the file alone.
template <typename Change>
IoStatus UpdateStore(const Environment& env, Change change) {
  const std::string folder = ConfigFolder(env);
  if (IoStatus s = MakeHostFolders(folder)) return s;
  int lockFd = open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd < 0) return IoStatusFromErrno(errno, true);
  if (IoStatus s = LockOrClose(lockFd, true)) return s;
  std::string text;
  IoStatus status = ReadHostFile(RegistryPath(env), &text);
  if (status == kIoNotFound) status = kIoOk;
  if (status == kIoOk) {
    Store store = ParseStore(text);
    status = change(store);
    if (status == kIoOk) status = WriteHostFileAtomically(RegistryPath(env), FormatStore(store));
  }
  close(lockFd);  // releases the lock
  return status;
}

// ---- the Run key: autostart entries ------------------------------------------------------

std::string AutostartFolder(const Environment& env) { return env.configHome + "/autostart"; }

bool IsUsableEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The file of value `name`: an existing one whose name matches under folding, or the one to
// create.
std::string AutostartFile(const Environment& env, std::string_view name, bool* exists) {
  const std::string folder = AutostartFolder(env);
  std::string wanted = std::string(name) + ".desktop";
  *exists = false;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (EqualUpperAZ(entry->d_name, wanted)) {
        wanted = entry->d_name;
        *exists = true;
        break;
      }
    }
    closedir(dir);
  }
  return folder + "/" + wanted;
}

// The Exec value of the [Desktop Entry] group.
bool FindExec(std::string_view text, std::string* exec) {
  bool inEntry = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.substr(0, 4) != "Exec") continue;
    std::string_view rest = line.substr(4);
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest[0] != '=') continue;
    rest.remove_prefix(1);
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    *exec = UnescapeDesktopString(rest);
    return true;
  }
  return false;
}

IoStatus ReadRunValue(const Environment& env, std::string_view name, std::string* data) {
  if (!IsUsableEntryName(name)) return kIoNotFound;
  bool exists;
  const std::string path = AutostartFile(env, name, &exists);
  if (!exists) return kIoNotFound;
  std::string text;
  if (IoStatus s = ReadHostFile(path, &text)) return s;
  return FindExec(text, data) ? kIoOk : kIoNotFound;
}

IoStatus WriteRunValue(const Environment& env, std::string_view name, std::string_view data) {
  if (!IsUsableEntryName(name)) return kIoAccessDenied;
  if (IoStatus s = MakeHostFolders(AutostartFolder(env))) return s;
  bool exists;
  const std::string path = AutostartFile(env, name, &exists);
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += EscapeDesktopString(name);
  text += "\nExec=";
  text += EscapeDesktopString(data);
  text += "\n";
  return WriteHostFileAtomically(path, text);
}

IoStatus DeleteRunValue(const Environment& env, std::string_view name) {
  if (!IsUsableEntryName(name)) return kIoNotFound;
  bool exists;
  const std::string path = AutostartFile(env, name, &exists);
  if (!exists) return kIoNotFound;
  return unlink(path.c_str()) == 0 ? kIoOk : IoStatusFromErrno(errno, true);
}

bool IsBelow(std::string_view key, std::string_view parent) {
  return key.size() > parent.size() && key[parent.size()] == '\\' &&
         EqualUpperAZ(key.substr(0, parent.size()), parent);
}

class FileRegistry : public Registry {
 public:
  explicit FileRegistry(const Environment& env) : env_(env) {}

  bool KeyExists(std::string_view key) override {
    if (IsRunKey(key)) return true;
    Store store = LoadStore(env_);
    // A key whose subkeys exist exists too, as in the machine registry.
    for (const Key& k : store)
      if (EqualUpperAZ(k.name, key) || IsBelow(k.name, key)) return true;
    return false;
  }

  IoStatus CreateKey(std::string_view key) override {
    if (IsRunKey(key)) return kIoOk;
    // An existing key is only opened: the file is left alone.
    if (KeyExists(key)) return kIoOk;
    return UpdateStore(env_, [&](Store& store) {
      if (!FindKey(store, key)) store.push_back(Key{std::string(key), {}, {}});
      return kIoOk;
    });
  }

  IoStatus ReadString(std::string_view key, std::string_view value, std::string* data) override {
    if (IsRunKey(key)) return ReadRunValue(env_, value, data);
    Store store = LoadStore(env_);
    Key* found = FindKey(store, key);
    if (!found) return kIoNotFound;
    Value* v = FindValue(*found, value);
    if (!v) return kIoNotFound;
    *data = v->data;
    return kIoOk;
  }

  IoStatus WriteString(std::string_view key, std::string_view value,
                       std::string_view data) override {
    if (IsRunKey(key)) return WriteRunValue(env_, value, data);
    return UpdateStore(env_, [&](Store& store) {
      Key* found = FindKey(store, key);
      if (!found) {
        store.push_back(Key{std::string(key), {}, {}});
        found = &store.back();
      }
      if (Value* v = FindValue(*found, value)) {
        v->data = std::string(data);
      } else {
        found->values.push_back(Value{std::string(value), std::string(data)});
      }
      return kIoOk;
    });
  }

  IoStatus DeleteValue(std::string_view key, std::string_view value) override {
    if (IsRunKey(key)) return DeleteRunValue(env_, value);
    return UpdateStore(env_, [&](Store& store) {
      Key* found = FindKey(store, key);
      if (!found) return kIoNotFound;
      for (auto it = found->values.begin(); it != found->values.end(); ++it) {
        if (EqualUpperAZ(it->name, value)) {
          found->values.erase(it);
          return kIoOk;
        }
      }
      return kIoNotFound;
    });
  }

  IoStatus DeleteKey(std::string_view key) override {
    if (IsRunKey(key)) return kIoAccessDenied;  // the autostart folder is not ours to remove
    return UpdateStore(env_, [&](Store& store) {
      size_t before = store.size();
      std::erase_if(
          store, [&](const Key& k) { return EqualUpperAZ(k.name, key) || IsBelow(k.name, key); });
      return store.size() == before ? kIoNotFound : kIoOk;
    });
  }

 private:
  Environment env_;

  IoStatus RemoveWhenEmpty() override {
    const std::string lockPath = ConfigFolder(env_) + "/registry.lock";
    int lockFd = OpenRetrying(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (lockFd < 0 && errno != ENOENT) return IoStatusFromErrno(errno, false);
    if (lockFd >= 0) {
      if (IoStatus s = LockOrClose(lockFd, false)) return s;
    }
    std::string text;
    IoStatus status = ReadHostFile(RegistryPath(env_), &text);
    if (status == kIoOk && !ParseStore(text).empty()) {
      status = kIoAccessDenied;
    } else if (status == kIoOk || status == kIoNotFound) {
      status = kIoOk;
      if (unlink(RegistryPath(env_).c_str()) != 0 && errno != ENOENT)
        status = IoStatusFromErrno(errno, true);
      // Unlinked while held: a program that opens the lock file now makes a new one and a new
      // store, which is what an empty registry is anyway.
      if (status == kIoOk && lockFd >= 0) unlink(lockPath.c_str());
    }
    if (lockFd >= 0) close(lockFd);
    return status;
  }
};

}  // namespace

std::unique_ptr<Registry> MakeFileRegistry(const Environment& env) {
  return std::make_unique<FileRegistry>(env);
}

}  // namespace px
