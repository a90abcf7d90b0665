// Runs the built commlog-host as a process in a folder of its own and reads
// back its --state JSON.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <vector>

#include "logformat/DumpFormat.h"

namespace host_runner {

// Child programs come from the folder in COMMLOG_BIN_DIR, or from the test binary's own folder
// when that is unset, and run offscreen with the test's temporary folder as working directory. Run
// waits for the process and hands back exit code and output in a HostRun. Host builds on Run and
// parses the JSON state file once the process has ended. WriteDump and ReadAll put dump files in
// place for a run and read files back.
inline QString BinDir() {
    const char* dir = std::getenv("COMMLOG_BIN_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QCoreApplication::applicationDirPath();
}

struct HostRun {
    // Stays -1 when the program crashes, times out or does not start.
    int exitCode = -1;
    QString stdOut;
    QString stdErr;
    QJsonObject state;

    // A missing label reads as an empty string, and in Grid a missing key reads as 0.
    QString Label(const char* name) const { return state["labels"].toObject()[name].toString(); }
    QString Cell(int col, int row) const {
        // The JSON holds rows of cells, so row is looked up first although col comes first in the
        // parameters.
        return state["grid"].toObject()["cells"].toArray()[row].toArray()[col].toString();
    }
    int Grid(const char* key) const { return state["grid"].toObject()[key].toInt(); }
};

// Runs a program from the bin folder with args in dir, offscreen;
// inChild, when given, runs in the child before the program starts.
inline HostRun Run(const QTemporaryDir& dir, const QString& program, const QStringList& args,
                   const std::function<void()>& inChild = {}) {
    QProcess process;
    if (inChild) process.setChildProcessModifier(inChild);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(BinDir() + "/" + program, args);
    HostRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish in 60 s";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.stdOut = QString::fromUtf8(process.readAllStandardOutput());
    run.stdErr = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// commlog-host with args, then --state and --exit.
inline HostRun Host(const QTemporaryDir& dir, QStringList args) {
    const QString statePath = dir.filePath("state.json");
    // A file left by an earlier run in the same folder would otherwise pass for this run's state.
    QFile::remove(statePath);
    args << "--state" << statePath << "--exit";
    HostRun run = Run(dir, "commlog-host", args);
    QFile state(statePath);
    // Without a readable file or valid JSON, state stays an empty object.
    if (state.open(QIODevice::ReadOnly)) run.state = QJsonDocument::fromJson(state.readAll()).object();
    return run;
}

// Writes the packets as a dump file; true when every byte went out.
inline bool WriteDump(const QString& path, const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<uint8_t> file;
    for (const auto& p : packets) logformat::AppendEntry(file, p.data(), static_cast<uint32_t>(p.size()));
    QFile out(path);
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size())) ==
               static_cast<qint64>(file.size());
}

inline QByteArray ReadAll(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace host_runner
