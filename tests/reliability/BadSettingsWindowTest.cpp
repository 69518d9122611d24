// The main window started on each bad settings file (BadSettingsFiles.h): it
// comes up without an error, takes the values the file holds and defaults for
// the rest, keeps ticking, and the stay-on-top command changes the one key
// and leaves every other byte of the file as it was.

#include "BadSettingsFiles.h"
#include "forms/qt/MainForm.h"
#include "forms/qt/components/ErrorDisplay.h"
#include "forms/qt/components/StateProgressBar.h"
#include "platform/IniFile.h"
#include "support/FormsTestSupport.h"
#include "support/StoreTestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <string>

using namespace dq;
using namespace dq::test;

namespace {

constexpr std::uint32_t Load = 85;
constexpr std::uint64_t Avail = 412 * MiB;
constexpr std::uint64_t Total = 960 * MiB;

// The title a user reads for the reading above in the given unit.
QString TitleFor(std::uint32_t load, std::int32_t unitIndex) {
  static const char *const Labels[] = {"Byte", "KB", "MB", "GB"};
  const int shift = 10 * unitIndex;
  return QStringLiteral("%1%(%2%3/%4%3)")
      .arg(load)
      .arg(Avail >> shift)
      .arg(QLatin1String(Labels[unitIndex]))
      .arg(Total >> shift);
}

// Records error boxes instead of showing them, for as long as it lives.
struct TErrorRecorder {
  explicit TErrorRecorder(QStringList &errors)
      : Previous(SetErrorBoxPresenter(
            [&errors](const QString &text, const QString &) { errors << text; })) {}
  TErrorRecorder(const TErrorRecorder &) = delete;
  TErrorRecorder &operator=(const TErrorRecorder &) = delete;
  ~TErrorRecorder() { SetErrorBoxPresenter(Previous); }
  TErrorBoxPresenter Previous;
};

// What a write of TopMost alone may do to a file: flip its value, or add the
// key line, with the "[Option]" header when the file had no such section.
// Everything before and after that spot stays as it was. Returns what is
// wrong, or an empty string.
std::string CheckOnlyTopMostChanged(const std::string &before, const std::string &after) {
  const std::size_t limit = std::min(before.size(), after.size());
  std::size_t same = 0;
  while (same < limit && before[same] == after[same])
    ++same;
  std::size_t sameEnd = 0;
  while (sameEnd < limit - same &&
         before[before.size() - 1 - sameEnd] == after[after.size() - 1 - sameEnd])
    ++sameEnd;
  std::string removed = before.substr(same, before.size() - same - sameEnd);
  std::string added = after.substr(same, after.size() - same - sameEnd);
  // The new text is ASCII: in a UTF-16 file its high bytes are zero.
  if (before.starts_with("\xFF\xFE") || before.starts_with("\xFE\xFF")) {
    std::erase(removed, '\0');
    std::erase(added, '\0');
  }
  const std::string where = " at byte " + std::to_string(same);
  if (removed.size() == 1 && added.size() == 1)
    return (removed + added == "01" || removed + added == "10") ? "" : "changed " + removed + where;
  if (!removed.empty())
    return "removed \"" + removed + "\"" + where;
  std::string rest = added;
  for (const std::string piece : {"TopMost=0", "TopMost=1", "[Option]", "\r", "\n"})
    for (std::size_t at; (at = rest.find(piece)) != std::string::npos;)
      rest.erase(at, piece.size());
  if (!rest.empty() || added.find("TopMost=") == std::string::npos)
    return "added \"" + added + "\"" + where;
  return {};
}

} // namespace

class TBadSettingsWindowTest : public QObject {
  Q_OBJECT

private slots:
  void startsTicksAndWritesOnlyTheOneKey_data();
  void startsTicksAndWritesOnlyTheOneKey();
};

void TBadSettingsWindowTest::startsTicksAndWritesOnlyTheOneKey_data() {
  QTest::addColumn<int>("index");
  for (std::size_t i = 0; i < std::size(BadInputs); ++i)
    QTest::newRow(BadInputs[i].Name) << static_cast<int>(i);
}

void TBadSettingsWindowTest::startsTicksAndWritesOnlyTheOneKey() {
  QFETCH(int, index);
  const TBadInput &input = BadInputs[index];
  const TLoadedSettings &found = input.Expected;
  TTempFolder folder;
  const std::string settings = folder / "dravenquill.ini";
  const std::string before = input.Make();
  Put(settings, before);

  QStringList errors;
  const TErrorRecorder recorder(errors);
  auto reading =
      std::make_shared<TSteeredMemory::TReading>(TSteeredMemory::TReading{Load, Avail, Total});
  QElapsedTimer clock;
  clock.start();
  TMain window(std::make_unique<TSteeredMemory>(reading), folder / "dravenquill",
               std::make_unique<TRecordingBackend>(std::make_shared<QStringList>()));
  const qint64 createdMs = clock.elapsed();
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  QTRY_COMPARE(window.windowTitle(), TitleFor(Load, found.UnitIndex));
  const TGaugeState &gauge = window.Gauge();
  QCOMPARE(gauge.UnitIndex, found.UnitIndex);
  QCOMPARE(gauge.YellowValue, found.YellowValue);
  QCOMPARE(gauge.RedValue, found.RedValue);
  QCOMPARE(gauge.ColorChange, found.ColorChange);
  QCOMPARE(gauge.TaskBarSync, found.TaskBarSync);
  QCOMPARE(window.StayOnTop(), found.StayOnTop);
  QCOMPARE(window.findChild<TStateProgressBar *>("MemoryBar")->value(), static_cast<int>(Load));
  QVERIFY(Contents(settings) == before); // starting only reads

  window.findChild<QAction *>("TopMostItem")->trigger();
  QCOMPARE(window.StayOnTop(), !found.StayOnTop);
  QCOMPARE(window.findChild<QAction *>("TopMost")->isChecked(), !found.StayOnTop);
  const std::optional<std::string> after = Contents(settings);
  QVERIFY(after.has_value());
  const std::string wrong = CheckOnlyTopMostChanged(before, *after);
  QVERIFY2(wrong.empty(), wrong.c_str());
  TIniFile reread(settings);
  QCOMPARE(reread.ReadBool(SettingsSection, Keys::TopMost, found.StayOnTop), !found.StayOnTop);

  reading->Load = 40; // the gauge goes on after the reload
  QTRY_COMPARE(window.windowTitle(), TitleFor(40, found.UnitIndex));
  QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
  qInfo("%s: %zu bytes, window created in %lld ms", input.Name, before.size(), createdMs);
}

QTEST_MAIN(TBadSettingsWindowTest)
#include "BadSettingsWindowTest.moc"
