// The registry file: any content reads without harm, and a value written into it reads back
// exactly, next to whatever the damaged file held.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/environment.h"
#include "platform/registry.h"
#include "support/fuzz_computer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  FuzzComputer& pc = TheFuzzComputer();
  std::string_view text = FuzzText(data, size);
  WriteFuzzFile(ConfigFolder(pc.ctx.env) + "/registry", text);
  Registry& registry = *pc.registry;
  std::string value;
  registry.KeyExists("Software\\Morvane\\Veltrin010");
  registry.ReadString("Software\\Morvane\\Veltrin010", "Path", &value);
  // Names and data taken from the input itself, so that odd bytes reach the writer too.
  const std::string key(text.substr(0, 16));
  const std::string data16(text.substr(text.size() / 2));
  FuzzCheck(registry.WriteString(key, "Value", data16) == kIoOk, "writing a value");
  FuzzCheck(registry.ReadString(key, "Value", &value) == kIoOk && value == data16,
            "a written value reads back");
  FuzzCheck(registry.KeyExists(key), "a written key exists");
  registry.DeleteKey(key);
  return 0;
}
