// Finding the windows of the system's programs: each window that others must find listens on a
// local socket named after its window class, its caption and the user, and takes the messages
// "show normal" and "close". The desktop programs listen and send through Qt (qt/
// single_instance.h); this is the sending side for programs without Qt (the terminal edition's
// uninstall), speaking to the same socket: $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp) +
// "/paxtrel-CLASS-CAPTION-UID-HOMETAG", HOMETAG naming $HOME, so that a window is found only
// from the same session and HOME.
#pragma once
#include <string>
#include <string_view>

namespace px {

std::string WindowSocketPath(std::string_view windowClass, std::string_view caption);

// Sends `message` to the window; false when no such window listens.
bool SendWindowMessage(std::string_view windowClass, std::string_view caption,
                       std::string_view message);

// True while a window listens under that class and caption.
bool WindowIsOpen(std::string_view windowClass, std::string_view caption);

}  // namespace px
