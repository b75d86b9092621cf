// The interface sounds: the switch, the backend they go through, what a failure leaves on the console, and the
// built-in sound files themselves.

#include "core/audio/pos_sounds.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace ovra {
namespace {

// Records what would have played; can be told to fail.
class RecordingBackend final : public SoundBackend {
public:
    void play(PosSound sound) override {
        if (failWith) throw std::runtime_error(*failWith);
        played.push_back(sound);
    }
    std::vector<PosSound> played;
    std::optional<std::string> failWith;
};

// The console lines written while it lives.
class ConsoleCapture final {
public:
    ConsoleCapture() { previous_ = qInstallMessageHandler(&ConsoleCapture::handle); }
    ~ConsoleCapture() { qInstallMessageHandler(previous_); }
    static QStringList &lines() {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
    QtMessageHandler previous_ = nullptr;
};

class PosSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PosSounds::setEnabled(true);
        PosSounds::setBackend(backend);
        ConsoleCapture::lines().clear();
    }
    void TearDown() override {
        PosSounds::setBackend(nullptr);
        PosSounds::setEnabled(true);
    }
    void play(PosSound sound) { test::waitFor(PosSounds::play(sound)); }

    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
};

TEST_F(PosSoundsTest, PlaysEachSoundWhileEnabledAndNothingWhenOff) {
    play(PosSound::added);
    play(PosSound::added);
    play(PosSound::charged);
    EXPECT_EQ(backend->played, (std::vector{PosSound::added, PosSound::added, PosSound::charged}));
    PosSounds::setEnabled(false);
    play(PosSound::error);
    EXPECT_EQ(backend->played.size(), 3u);
}

TEST_F(PosSoundsTest, AFailureBecomesOneConsoleLineAndNeverReachesTheCaller) {
    ConsoleCapture capture;
    backend->failWith = "device busy";
    EXPECT_NO_THROW(play(PosSound::charged));
    EXPECT_EQ(ConsoleCapture::lines(), QStringList{QStringLiteral("Sound failed: device busy")});
}

TEST_F(PosSoundsTest, WithoutAnAudioOutputItSaysSoOnceAndStaysSilent) {
    ConsoleCapture capture;
    PosSounds::setBackend(makeSilentSoundBackend(QStringLiteral("no audio output")));
    play(PosSound::added);
    play(PosSound::error);
    play(PosSound::added);
    EXPECT_EQ(ConsoleCapture::lines(), QStringList{QStringLiteral("Sound unavailable: no audio output")});
}

TEST_F(PosSoundsTest, OffMeansNoBackendIsEvenMade) {
    PosSounds::setEnabled(false);
    PosSounds::setBackend(nullptr);  // the default backend would be made on the first play that needs it
    ConsoleCapture capture;
    play(PosSound::added);
    EXPECT_TRUE(ConsoleCapture::lines().isEmpty());
}

// Each sound is a short, valid, non-silent 16-bit PCM WAV file built into the library.
TEST(PosSoundFiles, AreShortPcmWavesWithSound) {
    for (PosSound sound : {PosSound::added, PosSound::charged, PosSound::error}) {
        QFile file(soundResource(sound));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << soundResource(sound).toStdString();
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 44);
        EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
        EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        const auto u16 = [&](int at) { return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8)); };
        EXPECT_EQ(u16(20), 1);   // PCM
        EXPECT_EQ(u16(34), 16);  // bits per sample
        const double seconds = double(bytes.size() - 44) / 2 / 22050;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 0.6);
        int loudest = 0;
        for (int at = 44; at + 1 < bytes.size(); at += 2) loudest = std::max(loudest, std::abs(qint16(u16(at))));
        EXPECT_GT(loudest, 8000) << "silent: " << soundResource(sound).toStdString();
    }
}

// Qt Multimedia reads each file (whether or not the machine has an audio output to play it on).
TEST(PosSoundFiles, LoadInQtMultimedia) {
    for (PosSound sound : {PosSound::added, PosSound::charged, PosSound::error}) {
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc") + soundResource(sound)));
        QElapsedTimer waited;
        waited.start();
        while (effect.status() != QSoundEffect::Ready && effect.status() != QSoundEffect::Error &&
               waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << soundResource(sound).toStdString();
    }
}

}  // namespace
}  // namespace ovra
