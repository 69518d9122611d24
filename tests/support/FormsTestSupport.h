#pragma once

// Shared by the main-window and component tests: a memory source the test
// steers, a taskbar backend that records what it is handed, a program file in
// a fresh folder with its settings file beside it, and a way to act on a
// modal dialog from inside its exec().

#include "platform/TaskbarBackend.h"
#include "support/FakeMemory.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace dq::test {

// Records each call as text: "value 57/100", "state Error". Announce() plays
// the desktop's taskbar (re)appearing.
class TRecordingBackend : public platform::ITaskbarBackend {
public:
  explicit TRecordingBackend(std::shared_ptr<QStringList> calls) : Calls(std::move(calls)) {}

  void SetProgressValue(std::uint64_t completed, std::uint64_t total) override {
    Calls->append(QStringLiteral("value %1/%2").arg(completed).arg(total));
  }
  void SetProgressState(TTaskBarProgressState state) override {
    Calls->append(QStringLiteral("state ") + StateName(state));
  }
  void SetAnnouncedHandler(std::function<void()> announced) override {
    *Announced = std::move(announced);
  }

  static QString StateName(TTaskBarProgressState state) {
    switch (state) {
    case TTaskBarProgressState::None:
      return QStringLiteral("None");
    case TTaskBarProgressState::Normal:
      return QStringLiteral("Normal");
    case TTaskBarProgressState::Error:
      return QStringLiteral("Error");
    case TTaskBarProgressState::Paused:
      return QStringLiteral("Paused");
    }
    return QStringLiteral("?");
  }

  std::shared_ptr<QStringList> Calls;
  std::shared_ptr<std::function<void()>> Announced = std::make_shared<std::function<void()>>();
};

// A program file "Dravenquill" in a fresh folder; its settings file is
// "Dravenquill.ini" beside it.
class TProgramFolder {
public:
  std::string ProgramPath() const {
    return Folder.filePath(QStringLiteral("Dravenquill")).toStdString();
  }
  QString SettingsPath() const { return Folder.filePath(QStringLiteral("Dravenquill.ini")); }

  bool SettingsExist() const { return QFile::exists(SettingsPath()); }

  // The file's lines without their line ends; empty when there is no file.
  QStringList SettingsLines() const {
    QFile file(SettingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
      lines.removeLast();
    }
    return lines;
  }

  void WriteSettings(const QByteArray &text) const {
    QFile file(SettingsPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(text);
    }
  }

  QTemporaryDir Folder;
};

// Runs act on the first modal dialog of type TDialog once its exec() has
// shown it. Call before the command that opens the dialog; the command
// returns once act has closed it. Gives up after a few seconds.
template <typename TDialog> void WhenModal(std::function<void(TDialog &)> act) {
  auto *poll = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, act = std::move(act)] {
    if (auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(*dialog);
    } else if (clock->elapsed() > 5000) {
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start();
}

} // namespace dq::test
