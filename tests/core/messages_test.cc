/*
 * Checks how I/O error texts and message boxes are built and answered. IoErrorText fills a fixed
 * buffer with a headline for a status and, for some statuses, a block of hints. IoErrorMessage
 * adds to it the operation, the file name, the Retry sentence and a sentence for what Cancel does.
 * ShowMessage turns titles, button codes, icon letters and default buttons into a MessageBox shown
 * on a scripted desktop, and maps the answer to a number. ReportIoError, FatalFileError and
 * IoStatusReason are built on these texts, and the exit question can end the program by throwing
 * ProgramExit.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "support/scripted_desktop.h"

namespace px {
namespace {

// The hint blocks as the user reads them, written out in full.
const std::string kWriteHints =
    "\r\r\xA4 Be sure the disk is not write-protected"
    "\r\xA4 Be sure the file attributes are not set to read-only"
    "\r\xA4 If the disk is removable be sure it is inserted firmly in the drive"
    "\r\xA4 If the file is on a network drive, be sure you have permission to write to it"
    "\r\xA4 Close any other application programs that may be working with the file";
// Hints for read failures, which the read statuses 30, 39 and 758 use.
const std::string kReadHints =
    "\r\r\xA4 If the disk is removable be sure it is inserted firmly in the drive"
    "\r\xA4 If the file is on a network drive, be sure you have permission to read from it"
    "\r\xA4 Close any other application programs that may be working with the file"
    "\r\xA4 The file may be corrupted. Replace it with a backup copy, if available";
// Hints for running out of memory, which the statuses 41 and 727 use.
const std::string kMemoryHints =
    "\r\r\xA4 Close other application programs to free up memory"
    "\r\xA4 Increase virtual memory size (add swap space)"
    "\r\xA4 Delete unneeded files on hard drive to make room for more virtual memory";

// In these messages \r breaks a line, so the two at the end leave a blank line before the error
// text.
const std::string kRetrySentence =
    "If possible, correct the problem then click the Retry button\r\r";

// What IoErrorText leaves in a 2048-byte buffer, without the blank fill.
std::string ErrorText(IoStatus status) {
  std::string buffer(2048, ' ');
  IoErrorText(status, buffer.data(), buffer.size());
  size_t end = buffer.find_last_not_of(' ');
  return buffer.substr(0, end == std::string::npos ? 0 : end + 1);
}

// The status fills a 4-character field after "Error": 9 gives "Error   9.", 602 gives "Error 602."
// and -100 gives "Error-100.". 12345 needs five characters, so the field shows ****. A status with
// no text of its own, such as 12, keeps just the prefix.
TEST(IoErrorTextTest, HeadlinesAndHintBlocks) {
  struct Case {
    IoStatus status;
    std::string text;
  };
  const Case cases[] = {
      {9, "Error   9. Permission to access the file was denied." + kWriteHints},
      {10, "Error  10. Cannot overwrite existing file" + kWriteHints},
      {29, "Error  29. File not found"},
      {30, "Error  30. Open failure" + kReadHints},
      {38, "Error  38. Error during write" + kWriteHints},
      {39, "Error  39. Error during read " + kReadHints},
      {41, "Error  41. Insufficient virtual memory" + kMemoryHints},
      {602, "Error 602. File not found"},
      {603, "Error 603. Too many open files. Try closing other application programs."},
      {607, "Error 607. File read-only or locked against writing." + kWriteHints},
      {608, "Error 608. No space left on device. The disk is full. Delete unneeded files."},
      {727, "Error 727. Cannot ALLOCATE allocatable array -- out of memory" + kMemoryHints},
      {758, "Error 758. End of record encountered" + kReadHints},
      {-100, "Error-100. Error in the file copy function of the system"},
      {-2, "Error  -2. End-of-record detected"},
      {-1, "Error  -1. End-of-file detected"},
      {0, "Error   0. Normal: No error detected"},
      {1, "Error   1. System error"},
      {729, "Error 729. DEALLOCATE failure: ALLOCATABLE array is not ALLOCATED"},
      {12, "Error  12."},
      {12345, "Error****."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, ErrorText(c.status)) << "status " << c.status;
}

// The text is cut at the buffer's end with no terminator. The 25-character text in a 40-byte
// buffer leaves 15 blanks of fill, and a 6-byte buffer holds only "Error ".
TEST(IoErrorTextTest, CutsAtTheBufferEndAndFillsTheRestWithBlanks) {
  std::string small(20, '#');
  IoErrorText(29, small.data(), small.size());
  EXPECT_EQ("Error  29. File not ", small);

  std::string wide(40, '#');
  IoErrorText(29, wide.data(), wide.size());
  EXPECT_EQ("Error  29. File not found" + std::string(15, ' '), wide);

  std::string tiny(6, '#');
  IoErrorText(608, tiny.data(), tiny.size());
  EXPECT_EQ("Error ", tiny);
}

// For an unknown status, the 11 characters "Error  12. " are written and the remaining 19 bytes
// keep their old contents.
TEST(IoErrorTextTest, UnknownStatusWritesThePrefixOnly) {
  std::string buffer(30, '#');
  IoErrorText(12, buffer.data(), buffer.size());
  EXPECT_EQ("Error  12. " + std::string(19, '#'), buffer);
}

// The operation letter picks the opening: 'W' writing to file, 'R' reading from file, 'A'
// allocating memory with no file line. Trailing blanks of the name are dropped, and kCancelNone
// adds no Cancel sentence.
TEST(IoErrorMessageTest, WholeMessages) {
  EXPECT_EQ("The error below occurred while writing to file:\rE:\\PXL\\DATA\\00000012.DAT\r" +
                kRetrySentence +
                "Error 608. No space left on device. The disk is full. Delete unneeded files."
                "\r\rClick Cancel to try another Transfer Disk.",
            IoErrorMessage('W', 608, "E:\\PXL\\DATA\\00000012.DAT   ", kCancelOtherDisk));

  EXPECT_EQ("The error below occurred while allocating memory\r" + kRetrySentence +
                "Error  41. Insufficient virtual memory" + kMemoryHints,
            IoErrorMessage('A', 41, " ", kCancelNone));

  EXPECT_EQ("The error below occurred while reading from file:\r/home/ann/setup.dat\r" +
                kRetrySentence + "Error  12.\r\rClick Cancel to skip this file.",
            IoErrorMessage('R', 12, "/home/ann/setup.dat", kCancelSkipFile));
}

// Meanings outside the known ones, such as -5 or 7, add no Cancel sentence, just like kCancelNone.
TEST(IoErrorMessageTest, CancelSentences) {
  struct Case {
    int meaning;
    std::string ending;
  };
  const Case cases[] = {
      {kCancelNone, "File not found"},
      {kCancelSkipFile, "File not found\r\rClick Cancel to skip this file."},
      {kCancelExit, "File not found\r\rClicking Cancel will exit Paxtrel."},
      {kCancelOtherDisk, "File not found\r\rClick Cancel to try another Transfer Disk."},
      {kCancelSkipDisk, "File not found\r\rClick Cancel to skip this Transfer Disk."},
      {-5, "File not found"},
      {7, "File not found"},
  };
  for (const Case& c : cases) {
    std::string message = IoErrorMessage('R', 29, "x", c.meaning);
    ASSERT_GE(message.size(), c.ending.size());
    EXPECT_EQ(c.ending, message.substr(message.size() - c.ending.size())) << c.meaning;
  }
}

// A name too long for the 2048-byte message gives way first: the user still reads what went
// wrong and what Cancel will do.
TEST(IoErrorMessageTest, HugeFileNameIsCutFirst) {
  // With a 5000-character name, the message stops at 2048 characters. The opening and the whole
  // tail are kept, and the name gets only the characters left between them.
  std::string name(5000, 'n');
  std::string message = IoErrorMessage('W', 9, name, kCancelExit);
  EXPECT_EQ(2048u, message.size());
  std::string tail = "\r" + kRetrySentence +
                     "Error   9. Permission to access the file was denied." + kWriteHints +
                     "\r\rClicking Cancel will exit Paxtrel.";
  std::string head = "The error below occurred while writing to file:\r";
  ASSERT_EQ(0u, message.find(head));
  ASSERT_GE(message.size(), head.size() + tail.size());
  EXPECT_EQ(tail, message.substr(message.size() - tail.size()));
  EXPECT_EQ(std::string(2048 - head.size() - tail.size(), 'n'),
            message.substr(head.size(), message.size() - head.size() - tail.size()));
}

// Each test queues with Expect the text it expects next and the answer to give, then reads the
// recorded boxes back through shown().
class ShowMessageTest : public testing::Test {
 protected:
  ShowMessageTest() { ctx.ui.desktop = &desktop; }
  const MessageBox& LastBox() { return desktop.shown().back().box; }

  ScriptedDesktop desktop;
  Context ctx;
};

// Only trailing blanks are trimmed, so " Send" keeps its leading blank after "Paxtrel: ". An empty
// or all-blank title leaves just "Paxtrel", and the text loses its trailing blanks too.
TEST_F(ShowMessageTest, TitleIsTheProgramNameAndTheTrimmedTitle) {
  struct Case {
    const char* title;
    const char* shown;
  };
  const Case cases[] = {
      {"Error", "Paxtrel: Error"}, {"Error   ", "Paxtrel: Error"}, {"", "Paxtrel"},
      {"    ", "Paxtrel"},         {" Send", "Paxtrel:  Send"},
  };
  for (const Case& c : cases) {
    desktop.Expect("hello", Answer::Ok);
    ShowMessage(ctx.ui, Owner::MainWindow, c.title, "hello  ", "", "O", 1);
    EXPECT_EQ(c.shown, LastBox().title);
    EXPECT_EQ("hello", LastBox().text);
  }
}

// Only the first three characters of the code count: "YNCANCEL" reads as YNC, and "YN " as YN.
TEST_F(ShowMessageTest, ButtonCodesUseTheirFirstThreeCharactersInAnyCase) {
  struct Case {
    const char* code;
    Buttons buttons;
    Answer firstButton;
  };
  const Case cases[] = {
      {"O", Buttons::Ok, Answer::Ok},
      {"o", Buttons::Ok, Answer::Ok},
      {"OC", Buttons::OkCancel, Answer::Ok},
      {"oc", Buttons::OkCancel, Answer::Ok},
      {"RC", Buttons::RetryCancel, Answer::Retry},
      {"yn", Buttons::YesNo, Answer::Yes},
      {"YN ", Buttons::YesNo, Answer::Yes},
      {"ync", Buttons::YesNoCancel, Answer::Yes},
      {"YNCANCEL", Buttons::YesNoCancel, Answer::Yes},
      {"Ari", Buttons::AbortRetryIgnore, Answer::Abort},
  };
  for (const Case& c : cases) {
    desktop.Expect("text", c.firstButton);
    ShowMessage(ctx.ui, Owner::MainWindow, "", "text", "", c.code, 1);
    EXPECT_EQ(c.buttons, LastBox().buttons) << c.code;
  }
}

// The icon letter must match whole once trailing blanks are gone. "X  " is Stop, but " X", "XX"
// and an unknown letter give no icon.
TEST_F(ShowMessageTest, IconLetterIsComparedWhole) {
  struct Case {
    const char* letter;
    Icon icon;
  };
  const Case cases[] = {
      {"X", Icon::Stop},        {"x", Icon::Stop},     {"X  ", Icon::Stop},
      {"!", Icon::Exclamation}, {"?", Icon::Question}, {"i", Icon::Information},
      {"I", Icon::Information}, {"", Icon::None},      {" X", Icon::None},
      {"XX", Icon::None},       {"s", Icon::None},
  };
  for (const Case& c : cases) {
    desktop.Expect("text", Answer::Ok);
    ShowMessage(ctx.ui, Owner::MainWindow, "", "text", c.letter, "O", 1);
    EXPECT_EQ(c.icon, LastBox().icon) << "\"" << c.letter << "\"";
  }
}

// A default button outside 1 to 3 for these three buttons becomes 1: 0, 4 and -1 all show 1. The
// owner is passed through unchanged.
TEST_F(ShowMessageTest, DefaultButtonAndOwner) {
  const int given[] = {1, 2, 3, 0, 4, -1};
  const int shown[] = {1, 2, 3, 1, 1, 1};
  for (int i = 0; i < 6; ++i) {
    desktop.Expect("text", Answer::No);
    ShowMessage(ctx.ui, Owner::DataPane, "", "text", "?", "YNC", given[i]);
    EXPECT_EQ(shown[i], LastBox().defaultButton) << given[i];
    EXPECT_EQ(Owner::DataPane, LastBox().owner);
  }
}

// The first button (Ok, Retry, Yes) gives 1 and Cancel gives 0. No and Abort give -1, and Ignore
// gives 0. Each call repaints the panes once, so the 11 calls make 11 repaints.
TEST_F(ShowMessageTest, ResultOfEachButton) {
  struct Case {
    const char* code;
    Answer answer;
    int result;
  };
  const Case cases[] = {
      {"O", Answer::Ok, 1},      {"OC", Answer::Ok, 1},      {"OC", Answer::Cancel, 0},
      {"RC", Answer::Retry, 1},  {"RC", Answer::Cancel, 0},  {"YN", Answer::Yes, 1},
      {"YN", Answer::No, -1},    {"YNC", Answer::Cancel, 0}, {"ARI", Answer::Abort, -1},
      {"ARI", Answer::Retry, 1}, {"ARI", Answer::Ignore, 0},
  };
  for (const Case& c : cases) {
    desktop.Expect("text", c.answer);
    EXPECT_EQ(c.result, ShowMessage(ctx.ui, Owner::MainWindow, "", "text", "", c.code, 1))
        << c.code;
  }
  EXPECT_EQ(11, desktop.paneRepaints());
}

// The code "yna" makes a four-button question. Yes gives 1, No -1, YesToAll 2 and NoToAll -2. The
// "?" icon sounds the Question beep on each call.
TEST_F(ShowMessageTest, FourButtonQuestion) {
  const Answer answers[] = {Answer::Yes, Answer::No, Answer::YesToAll, Answer::NoToAll};
  const int results[] = {1, -1, 2, -2};
  for (int i = 0; i < 4; ++i) {
    desktop.Expect("Replace the newer file?", answers[i]);
    EXPECT_EQ(results[i], ShowMessage(ctx.ui, Owner::MainWindow, "Confirm  ",
                                      "Replace the newer file?   ", "?", "yna", 1));
    const ScriptedDesktop::Shown& shown = desktop.shown().back();
    EXPECT_TRUE(shown.fourButton);
    EXPECT_EQ("Paxtrel: Confirm", shown.box.title);
    EXPECT_EQ("Replace the newer file?", shown.box.text);
  }
  EXPECT_EQ(std::vector<Beep>(4, Beep::Question), desktop.sounds());
  EXPECT_EQ(4, desktop.paneRepaints());
}

// Reuses the scripted desktop and context of ShowMessageTest.
class ReportIoErrorTest : public ShowMessageTest {};

// The error shows as a Stop box with Retry and Cancel, Retry as the default, owned by the data
// pane. Retry returns 1, and Cancel returns 0 for every meaning but exit. That makes one box plus
// four more.
TEST_F(ReportIoErrorTest, RetryAndCancel) {
  desktop.Expect(IoErrorMessage('W', 608, "E:\\A.DAT", kCancelOtherDisk), Answer::Retry);
  EXPECT_EQ(1, ReportIoError(ctx.ui, 'W', 608, "E:\\A.DAT", kCancelOtherDisk));
  const MessageBox& box = LastBox();
  EXPECT_EQ("Paxtrel: Error", box.title);
  EXPECT_EQ(IoErrorMessage('W', 608, "E:\\A.DAT", kCancelOtherDisk), box.text);
  EXPECT_EQ(Icon::Stop, box.icon);
  EXPECT_EQ(Buttons::RetryCancel, box.buttons);
  EXPECT_EQ(1, box.defaultButton);
  EXPECT_EQ(Owner::DataPane, box.owner);

  for (int meaning : {kCancelNone, kCancelSkipFile, kCancelOtherDisk, kCancelSkipDisk}) {
    desktop.Expect(IoErrorMessage('R', 29, "C:\\X", meaning), Answer::Cancel);
    EXPECT_EQ(0, ReportIoError(ctx.ui, 'R', 29, "C:\\X", meaning));
  }
  EXPECT_EQ(5u, desktop.shown().size());
}

// With the exit meaning, Cancel first asks whether to exit, with No as the default and the main
// window as owner. No brings the same error box back, and Retry then returns 1.
TEST_F(ReportIoErrorTest, CancelThatExitsAsksFirstAndNoShowsTheSameBoxAgain) {
  const std::string error = IoErrorMessage('R', 39, "/p/setup.dat", kCancelExit);
  desktop.Expect(error, Answer::Cancel);
  desktop.Expect("Are you sure you want to exit Paxtrel?", Answer::No);
  desktop.Expect(error, Answer::Retry);
  EXPECT_EQ(1, ReportIoError(ctx.ui, 'R', 39, "/p/setup.dat", kCancelExit));

  const auto& shown = desktop.shown();
  ASSERT_EQ(3u, shown.size());
  EXPECT_EQ(shown[0].box.text, shown[2].box.text);
  EXPECT_EQ(shown[0].box.title, shown[2].box.title);
  const MessageBox& question = shown[1].box;
  EXPECT_EQ("Paxtrel", question.title);
  EXPECT_EQ("Are you sure you want to exit Paxtrel?", question.text);
  EXPECT_EQ(Icon::Question, question.icon);
  EXPECT_EQ(Buttons::YesNo, question.buttons);
  EXPECT_EQ(2, question.defaultButton);
  EXPECT_EQ(Owner::MainWindow, question.owner);
}

// Yes to the second exit question ends the program with code 0, after four boxes.
TEST_F(ReportIoErrorTest, CancelThenYesEndsTheProgram) {
  const std::string error = IoErrorMessage('R', 39, "/p/setup.dat", kCancelExit);
  desktop.Expect(error, Answer::Cancel);
  desktop.Expect("Are you sure you want to exit Paxtrel?", Answer::No);
  desktop.Expect(error, Answer::Cancel);
  desktop.Expect("Are you sure you want to exit Paxtrel?", Answer::Yes);
  try {
    ReportIoError(ctx.ui, 'R', 39, "/p/setup.dat", kCancelExit);
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(0, exit.code);
  }
  EXPECT_EQ(4u, desktop.shown().size());
}

// The fatal message has no Retry sentence and ends by saying the program will close.
// FatalFileError shows it in an Ok box with the Stop icon, then throws ProgramExit with code 1.
TEST_F(ReportIoErrorTest, FatalFileErrorTellsAndEnds) {
  const std::string text =
      "The error below occurred while reading from file:\r/p/TXexcl.dat\r"
      "Error  39. Error during read " +
      kReadHints + "\r\rPaxtrel cannot continue and will now close.";
  EXPECT_EQ(text, FatalFileErrorMessage('R', 39, "/p/TXexcl.dat"));
  desktop.Expect(text, Answer::Ok);
  try {
    FatalFileError(ctx.ui, 'R', 39, "/p/TXexcl.dat");
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(1, exit.code);
  }
  const MessageBox& box = LastBox();
  EXPECT_EQ(Buttons::Ok, box.buttons);
  EXPECT_EQ(Icon::Stop, box.icon);
  EXPECT_EQ("Paxtrel: Error", box.title);
}

// A message of its own that names a failed operation gives its reason in one line.
TEST(IoStatusReasonTest, HeadlineWithoutHintsAndAWordForAnUnknownStatus) {
  EXPECT_EQ("Error  10. Cannot overwrite existing file", IoStatusReason(kIoExists));
  EXPECT_EQ("Error 608. No space left on device. The disk is full. Delete unneeded files.",
            IoStatusReason(kIoDiskFull));
  EXPECT_EQ("Error 777. The system gave no further reason.", IoStatusReason(777));
}

}  // namespace
}  // namespace px
