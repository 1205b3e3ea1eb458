// ormelin-render stopped by a signal at any moment, and a batch that streams: lines drawn as they
// come through a pipe that stays open, and a signal while the renderer waits for the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "ProjectProgram.h"

namespace {

class RenderInterruptsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString In(const QString& name) const { return Dir.filePath(name); }
    QStringList Files(const QString& filter = QStringLiteral("*")) const {
        return QDir(Dir.path()).entryList({filter}, QDir::Files | QDir::Hidden | QDir::System);
    }
    // Every file that matches is a whole picture, and nothing else is left: no temporary file.
    void ExpectOnlyWholePictures(const QString& pattern, int atMost) {
        const QStringList left = Files();
        EXPECT_LE(left.size(), atMost);
        for (const QString& name : left) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(QDir::match(pattern, name)) << "a temporary file was left";
            QFile file(In(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.endsWith(QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12))) << "cut short";
            EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), QSize(500, 500)) << "not a whole picture";
        }
    }
    QTemporaryDir Dir;
};

bool Signal(const QProcess& process, int signal) {
    return ::kill(static_cast<pid_t>(process.processId()), signal) == 0;
}

// SIGINT or SIGTERM at a moment drawn at random once the run has begun, while frames are drawn,
// encoded and written: the frames finished stay whole, nothing else is left, and the animation, one
// file, is not there at all.
TEST_F(RenderInterruptsTest, SignalAtAnyMomentOfASweepLeavesOnlyWholeFrames) {
    std::mt19937 random(20250612);
    for (const char* output : {"f%03d.png", "turn.webp"}) {
        for (const int signal : {SIGINT, SIGTERM, SIGINT, SIGTERM}) {
            const int delay = static_cast<int>(random() % 400);
            SCOPED_TRACE(std::string(output) + ", signal " + std::to_string(signal) + " after " +
                         std::to_string(delay) + " ms");
            QProcess process;
            process.setReadChannel(QProcess::StandardError);
            StartProjectProgram(process, RendererPath(), {"--sweep", "horizontal", "1", "3600", "1", "-o", In(output)});
            ASSERT_TRUE(process.waitForStarted());
            // Its first line comes as the first frame is drawn, when the signals are already caught.
            for (int i = 0; i < 600 && process.bytesAvailable() == 0; ++i) process.waitForReadyRead(100);
            ASSERT_GT(process.bytesAvailable(), 0) << "no frame in 60 s";
            QThread::msleep(static_cast<unsigned long>(delay));
            ASSERT_TRUE(Signal(process, signal));
            ASSERT_TRUE(process.waitForFinished(30000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 130);
            if (QString(output).endsWith(".webp")) {
                EXPECT_EQ(Files().join(' ').toStdString(), "");
            } else {
                ExpectOnlyWholePictures("f[0-9][0-9][0-9]*.png", 3599);
            }
            for (const QString& name : Files()) QFile::remove(In(name));
        }
    }
}

// The batch's input, a pipe (a named one, which the renderer takes as its standard input) kept open by
// the test, and a thread that writes lines into it for as long as it is asked to, or `lines` of them.
class BatchInput {
public:
    explicit BatchInput(const QString& path) : Path(path) {
        EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Read and write, so that opening it waits for no reader, and the renderer's open for no writer;
        // not blocking, so that the writer can be stopped whatever the renderer does.
        Descriptor = open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        EXPECT_GE(Descriptor, 0);
    }
    ~BatchInput() {
        Stop();
        Close();
        QFile::remove(Path);
    }
    // Lines for pictures named by `name` and the line's number, each in turn.
    void Write(const std::function<QString(long)>& name, long lines = -1) {
        Writer = std::thread([this, name, lines] {
            for (long n = 0; n != lines && !Stopping;) {
                // Shorter than PIPE_BUF, so written whole or not at all.
                const QByteArray line = "45\t20\t128\tred\t" + QFile::encodeName(name(n)) + "\n";
                if (write(Descriptor, line.constData(), static_cast<size_t>(line.size())) == line.size()) {
                    ++n;
                    continue;
                }
                pollfd room = {Descriptor, POLLOUT, 0};
                poll(&room, 1, 100);
            }
        });
    }
    void Stop() {
        Stopping = true;
        if (Writer.joinable()) Writer.join();
    }
    void Close() {
        if (Descriptor >= 0) close(Descriptor);
        Descriptor = -1;
    }

private:
    QString Path;
    int Descriptor = -1;
    std::atomic<bool> Stopping = false;
    std::thread Writer;
};

long ResidentKilobytes(const QProcess& process) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Lines from a pipe that stays open, as an endless input is: each is drawn and written while the next
// are still coming, in the same memory however many came, and the run ends with the input.
TEST_F(RenderInterruptsTest, EndlessBatchDrawsAsItGoesInBoundedMemory) {
    BatchInput input(In("input"));
    QProcess process;
    process.setStandardInputFile(In("input"));
    process.setReadChannel(QProcess::StandardError);
    StartProjectProgram(process, RendererPath(), {"--batch", "-"});
    ASSERT_TRUE(process.waitForStarted());
    // Not endless, so that the lines in the pipe are soon drawn once it is closed; but it stays open.
    input.Write([&](long n) { return In(QStringLiteral("b%1.png").arg(n % 8)); }, 300);
    // The renderer prints a line for each line it draws.
    QByteArray lines;
    long drawn = 0, before = -1, after = -1;
    for (int i = 0; i < 1200 && drawn < 240; ++i) {
        process.waitForReadyRead(100);
        lines += process.readAllStandardError();
        drawn = lines.count('\n');
        if (before < 0 && drawn >= 40) before = ResidentKilobytes(process);
    }
    after = ResidentKilobytes(process);
    ASSERT_GE(drawn, 240) << "the lines are not drawn as they come:\n" << lines.toStdString();
    EXPECT_EQ(Files("b*.png").size(), 8) << "the files are not written as the lines come";
    EXPECT_GT(before, 0);
    // AddressSanitizer keeps what is freed for a while, by design.
    if (!qEnvironmentVariableIsSet("ASAN_OPTIONS")) {
        EXPECT_LT(after - before, 64 * 1024) << "memory grew from " << before << " to " << after << " kB";
    }
    input.Stop();
    input.Close();
    ASSERT_TRUE(process.waitForFinished(60000)) << "the end of the input did not end the run";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile::remove(In("input"));
    ExpectOnlyWholePictures("b?.png", 8);
}

// A pipe that stays open and says nothing: Ctrl+C or a kill does not wait for the next line; the lines
// already read are drawn and written whole.
TEST_F(RenderInterruptsTest, SignalWhileWaitingForTheNextLineEndsTheBatchAtOnce) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        BatchInput input(In("input"));
        QProcess process;
        process.setStandardInputFile(In("input"));
        StartProjectProgram(process, RendererPath(), {"--batch", "-"});
        ASSERT_TRUE(process.waitForStarted());
        input.Write([&](long n) { return In(QStringLiteral("w%1.png").arg(n)); }, 3);
        for (int i = 0; i < 600 && Files("w*.png").size() < 3; ++i) QThread::msleep(100);
        ASSERT_EQ(Files("w*.png").size(), 3) << "three lines not drawn in 60 s";
        QThread::msleep(200);  // waiting for the fourth
        ASSERT_TRUE(Signal(process, signal));
        // A second, and some for a loaded machine; before, it waited for the input to end.
        const bool ended = process.waitForFinished(3000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        ASSERT_TRUE(ended) << "still waiting for input";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 130);
        EXPECT_NE(process.readAllStandardError().indexOf("ormelin-render: interrupted\n"), -1);
        input.Close();
        QFile::remove(In("input"));
        ExpectOnlyWholePictures("w?.png", 3);
        EXPECT_EQ(Files("w*.png").size(), 3);
        for (const QString& name : Files()) QFile::remove(In(name));
    }
}

}  // namespace
