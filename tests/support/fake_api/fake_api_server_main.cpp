// A stand-alone copy of the test server, seeded with a demo business, for running the register without the
// real backend:  ovra_fake_api_server [port]
#include "fake_api/fake_api.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = true;
    const quint16 port = args.size() > 1 ? quint16(args.at(1).toUShort(&ok)) : quint16(0);
    if (!ok) {
        std::fprintf(stderr, "usage: ovra_fake_api_server [port]\n");
        return 2;
    }
    try {
        ovra::test::FakeApi api(port);
        const QString code = api.seedDemo();
        QTextStream out(stdout);
        out << "Fake API listening on " << api.baseAddress() << "\n";
        out << "Pairing code: " << code << "\n";
        out << "Staff PINs: Ana Rodríguez 2580 (owner), Luis Peña 1357, María Gómez 4826, Pedro Almonte 9173\n";
        out << "Owner account token: " << api.data().ownerToken << "\n";
        out.flush();
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ovra_fake_api_server: %s\n", e.what());
        return 1;
    }
}
