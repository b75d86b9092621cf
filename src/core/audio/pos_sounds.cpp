#include "core/audio/pos_sounds.h"

#include <QAudioDevice>
#include <QDebug>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include <exception>
#include <map>

// Resource initialisers live outside any namespace.
static void initSoundResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pos_sounds);
        return true;
    }();
    (void)done;
}

namespace ovra {

namespace {
// Read and written on the UI thread only.
bool soundsEnabled = true;
std::shared_ptr<SoundBackend> &currentBackend() {
    static std::shared_ptr<SoundBackend> backend;
    return backend;
}

class QtSoundBackend final : public SoundBackend {
public:
    ~QtSoundBackend() override {
        for (auto &[sound, player] : players_) delete player.data();
    }

    void play(PosSound sound) override {
        QSoundEffect *player = playerFor_(sound);
        if (player->status() == QSoundEffect::Error)
            throw std::runtime_error("could not load " + soundResource(sound).toStdString());
        player->stop();
        player->play();
    }

private:
    QSoundEffect *playerFor_(PosSound sound) {
        auto it = players_.find(sound);
        if (it != players_.end() && it->second) return it->second;
        auto *player = new QSoundEffect;
        player->setLoopCount(1);
        player->setSource(QUrl(QStringLiteral("qrc") + soundResource(sound)));
        QObject::connect(player, &QSoundEffect::statusChanged, player, [player] {
            if (player->status() == QSoundEffect::Error)
                qWarning().noquote() << "Sound failed:"
                                     << "could not load" << player->source().toString();
        });
        players_[sound] = player;
        return player;
    }

    std::map<PosSound, QPointer<QSoundEffect>> players_;
};

class SilentSoundBackend final : public SoundBackend {
public:
    explicit SilentSoundBackend(QString reason) : reason_(std::move(reason)) {}
    void play(PosSound) override {
        if (told_) return;
        told_ = true;
        throw SoundUnavailable(reason_.toStdString());
    }

private:
    QString reason_;
    bool told_ = false;
};
}  // namespace

QString soundResource(PosSound sound) {
    initSoundResources();
    switch (sound) {
        case PosSound::added:
            return QStringLiteral(":/ovra/sounds/added.wav");
        case PosSound::charged:
            return QStringLiteral(":/ovra/sounds/charged.wav");
        case PosSound::error:
            return QStringLiteral(":/ovra/sounds/error.wav");
    }
    return {};
}

std::shared_ptr<SoundBackend> makeQtSoundBackend() {
    return std::make_shared<QtSoundBackend>();
}

std::shared_ptr<SoundBackend> makeSilentSoundBackend(QString reason) {
    return std::make_shared<SilentSoundBackend>(std::move(reason));
}

std::shared_ptr<SoundBackend> makeDefaultSoundBackend() {
    if (QMediaDevices::defaultAudioOutput().isNull())
        return makeSilentSoundBackend(QStringLiteral("this system has no audio output"));
    return makeQtSoundBackend();
}

bool PosSounds::enabled() {
    return soundsEnabled;
}

void PosSounds::setEnabled(bool on) {
    soundsEnabled = on;
}

void PosSounds::setBackend(std::shared_ptr<SoundBackend> backend) {
    currentBackend() = std::move(backend);
}

QCoro::Task<> PosSounds::play(PosSound sound) {
    if (!soundsEnabled) co_return;
    try {
        auto &backend = currentBackend();
        if (!backend) backend = makeDefaultSoundBackend();
        backend->play(sound);
    } catch (const SoundUnavailable &error) {
        qWarning().noquote() << "Sound unavailable:" << error.what();
    } catch (const std::exception &error) {
        qWarning().noquote() << "Sound failed:" << error.what();
    }
    co_return;
}

}  // namespace ovra
