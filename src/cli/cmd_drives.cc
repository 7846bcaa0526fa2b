// paxtrel drives [set LETTER TYPE ROOT | unset LETTER]: shows or edits the drive map.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/context.h"
#include "cli/commands.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "platform/desktop.h"
#include "platform/drives.h"

namespace px {
namespace {

constexpr char kUsage[] = "usage: paxtrel drives [set LETTER TYPE ROOT | unset LETTER]\n";

int Refuse(const std::string& why) {
  std::fprintf(stderr, "paxtrel drives: %s\n", why.c_str());
  return kExitUsage;
}

bool ParseLetter(const std::string& text, char* letter) {
  if (text.size() == 2 && text[1] == ':') return ParseLetter(text.substr(0, 1), letter);
  if (text.size() != 1) return false;
  char c = UpperAZ(text[0]);
  if (c < 'A' || c > 'Z') return false;
  *letter = c;
  return true;
}

int ShowDrives(const DriveMap& map) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const Drive& drive = map[letter];
    if (drive.type == ' ') continue;
    std::printf("%c %c %s\n", letter, drive.type, DisplayText(drive.root).c_str());
  }
  return 0;
}

int Save(const Context& ctx, const DriveMap& map) {
  IoStatus status = SaveDriveMap(ctx.env, map);
  if (status != kIoOk) {
    std::fprintf(stderr, "paxtrel drives: the drive map in %s could not be written (error %d)\n",
                 ConfigFolder(ctx.env).c_str(), status);
    return 1;
  }
  return 0;
}

// The map as its file holds it; false (after saying why) when the file exists but cannot be
// read, so that it is never overwritten with a map made afresh.
bool Load(const Context& ctx, DriveMap* map) {
  IoStatus status = LoadDriveMap(ctx.env, map);
  if (status == kIoOk) return true;
  std::fprintf(stderr,
               "paxtrel drives: the drive map %s cannot be read (error %d); it is left as it is\n",
               DisplayText(DriveMapPath(ctx.env)).c_str(), status);
  return false;
}

int SetDrive(const Context& ctx, const Args& args) {
  char letter;
  if (!ParseLetter(args[1], &letter)) return Refuse("the letter must be A to Z");
  const std::string& typeText = args[2];
  char type = typeText.size() == 1 ? UpperAZ(typeText[0]) : ' ';
  if (type == ' ' || !std::strchr("RFNCO", type))
    return Refuse(
        "the type must be R (removable), F (fixed), N (network), C (CD-ROM) or O (other)");
  std::string root = args[3];
  if (root != kRemovableMedium && (root.empty() || root[0] != '/'))
    return Refuse("the root must be an absolute folder or \"removable\"");
  for (unsigned char c : root) {
    if (c < 0x20 || c == 0x7F)
      return Refuse("the root cannot hold a line break or another control character");
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  DriveMap map;
  if (!Load(ctx, &map)) return 1;
  map[letter] = Drive{type, root};
  // Only a root that the map file reads back unchanged can be kept (no line breaks, no blanks at
  // its ends).
  if (ParseDriveMap(FormatDriveMap(map))[letter].root != root)
    return Refuse(
        "the root cannot be kept in the drive map: no line breaks, no blanks at its ends");
  return Save(ctx, map);
}

int UnsetDrive(const Context& ctx, const Args& args) {
  char letter;
  if (!ParseLetter(args[1], &letter)) return Refuse("the letter must be A to Z");
  DriveMap map;
  if (!Load(ctx, &map)) return 1;
  map[letter] = Drive{};
  return Save(ctx, map);
}

}  // namespace

int RunDrivesCommand(Context& ctx, const Args& args) {
  if (args.empty()) {
    DriveMap map;
    return Load(ctx, &map) ? ShowDrives(map) : 1;
  }
  if (args[0] == "set" && args.size() == 4) return SetDrive(ctx, args);
  if (args[0] == "unset" && args.size() == 2) return UnsetDrive(ctx, args);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace px
