#pragma once

// Shared by the dialog tests: a main window on a temporary settings file and
// a fake memory source, recorders for what the dialogs do to the desktop, and
// a way to act on a modal dialog from inside its exec().

#include "forms/qt/MainForm.h"
#include "forms/qt/components/DesktopActions.h"
#include "gauge/MemoryStatus.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace dq::test {

// Every reading differs from the one before, so each tick changes the title.
class TChangingMemory : public IMemorySource {
public:
  bool Read(TMemoryStatus &status) override {
    ++Reads;
    status.dwMemoryLoad = static_cast<std::uint32_t>(Reads % 100);
    status.ullTotalPhys = 1024ULL * 1024ULL * 1024ULL;
    status.ullAvailPhys = status.ullTotalPhys - static_cast<std::uint64_t>(Reads) * 4096ULL;
    return true;
  }

  std::int64_t Reads = 0;
};

// A main window whose program file lies in a fresh folder, so its settings
// file is Settings() there, seeded with iniText (no file when empty).
class TMainOnFixture {
public:
  explicit TMainOnFixture(const QByteArray &iniText = {}) {
    const QString program = Folder.filePath(QStringLiteral("Dravenquill"));
    if (!iniText.isEmpty()) {
      WriteSettings(iniText);
    }
    Window = std::make_unique<TMain>(std::make_unique<TChangingMemory>(), program.toStdString(),
                                     nullptr);
  }

  QString Settings() const { return Folder.filePath(QStringLiteral("Dravenquill.ini")); }

  QByteArray ReadSettings() const {
    QFile file(Settings());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void WriteSettings(const QByteArray &text) const {
    QFile file(Settings());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(text);
    }
  }

  QTemporaryDir Folder;
  std::unique_ptr<TMain> Window;
};

// Records warning boxes instead of showing them, for as long as it lives.
struct TWarningRecorder {
  struct TShown {
    QPointer<QWidget> Owner;
    QString Text;
    QString Caption;
  };

  TWarningRecorder() {
    Previous =
        SetWarningPresenter([this](QWidget *owner, const QString &text, const QString &caption) {
          Shown.push_back({owner, text, caption});
        });
  }
  ~TWarningRecorder() { SetWarningPresenter(std::move(Previous)); }
  TWarningRecorder(const TWarningRecorder &) = delete;
  TWarningRecorder &operator=(const TWarningRecorder &) = delete;

  std::vector<TShown> Shown;
  TWarningPresenter Previous;
};

// Records beeps instead of sounding them, for as long as it lives.
struct TBeepCounter {
  TBeepCounter() {
    Previous = SetBeeper([this] { ++Beeps; });
  }
  ~TBeepCounter() { SetBeeper(std::move(Previous)); }
  TBeepCounter(const TBeepCounter &) = delete;
  TBeepCounter &operator=(const TBeepCounter &) = delete;

  int Beeps = 0;
  TBeeper Previous;
};

// Records the addresses handed to the desktop, for as long as it lives.
struct TUrlRecorder {
  TUrlRecorder() {
    Previous = SetUrlOpener([this](const QUrl &url) {
      Opened.push_back(url);
      return false; // as if no browser were there
    });
  }
  ~TUrlRecorder() { SetUrlOpener(std::move(Previous)); }
  TUrlRecorder(const TUrlRecorder &) = delete;
  TUrlRecorder &operator=(const TUrlRecorder &) = delete;

  std::vector<QUrl> Opened;
  TUrlOpener Previous;
};

// Runs step once a modal widget of type T is up and active. step runs inside
// that widget's exec(); it should end the widget, and whatever it still left
// open is ended with reject() shortly after, so a failed step cannot hang
// the run.
template <typename T> void WhenModal(std::function<void(T &)> step) {
  auto *poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step)] {
    auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
    if (modal == nullptr || !modal->isVisible()) {
      return;
    }
    poll->stop();
    poll->deleteLater();
    modal->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(modal));
    QPointer<T> guard(modal);
    step(*modal);
    QTimer::singleShot(2000, [guard] {
      if (guard && guard->isVisible()) {
        guard->reject();
      }
    });
  });
  poll->start();
}

} // namespace dq::test
