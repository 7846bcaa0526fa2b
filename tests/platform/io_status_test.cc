#include "platform/io_status.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace px {
namespace {

// The numbers are those the error texts of the message boxes are keyed by.
TEST(IoStatusTest, ErrnoValuesMapToTheSystemsNumbers) {
  struct Case {
    int err;
    IoStatus reading;
    IoStatus writing;
  };
  const Case cases[] = {
      {0, 0, 0},          {ENOENT, 29, 29},   {ENOTDIR, 29, 29},  {EACCES, 9, 9},
      {EPERM, 9, 9},      {EISDIR, 9, 9},     {EEXIST, 10, 10},   {EIO, 39, 38},
      {EROFS, 607, 607},  {ENOSPC, 608, 608}, {EDQUOT, 608, 608}, {EMFILE, 603, 603},
      {ENFILE, 603, 603}, {ENOMEM, 41, 41},   {EINVAL, 1, 1},     {ENAMETOOLONG, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IoStatusFromErrno(c.err, false), c.reading) << "errno " << c.err;
    EXPECT_EQ(IoStatusFromErrno(c.err, true), c.writing) << "errno " << c.err;
  }
}

}  // namespace
}  // namespace px
