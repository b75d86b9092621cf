// A stand-alone copy of the test server, seeded with a demo business, for running the register without the
// real backend:  ovra_fake_api_server [port]
#include "fake_api/demo_photos.h"
#include "fake_api/fake_api.h"
#include "fake_api/fake_api_internal.h"
#include "fake_auth/fake_auth.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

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
        ovra::test::seedDemoSalesHistory(api.data());
        ovra::test::fake::seedCreditDemo(api.data());  // credit customers who owe, are blocked, are near the limit
        ovra::test::addDemoCustomers(api.data(), 54);
        api.seedSettingsStaffDemo();
        api.data().productPhotoBase = api.baseAddress() + QStringLiteral("/files/products/");
        // OVRA_DEMO_REQUIRE_SHIFT=1: the business requires an open shift, so every cashier opens the register
        // with a float before selling.
        const bool requireShift = qEnvironmentVariable("OVRA_DEMO_REQUIRE_SHIFT") == QLatin1String("1");
        if (requireShift) api.data().settings["require_open_shift"] = true;
        // The demo business is a colmado, and by default its data is a colmado's: products only, no services,
        // professionals or appointments (so its tickets show no professional's row and no seller pills).
        // OVRA_DEMO_SERVICES=1 keeps the barber's chair of the test seed, under a name that says so.
        const bool withServices = qEnvironmentVariable("OVRA_DEMO_SERVICES") == QLatin1String("1");
        if (withServices) {
            api.data().business["name"] = "Colmado y Barbería La Esquina";
        } else {
            ovra::test::keepDemoToProducts(api.data());
        }
        // The demo products' pictures, from a small picture server of their own beside the API (so the register
        // loads them over the network, through its image cache, as it would real ones).
        QHttpServer photos;
        std::map<QString, QByteArray> pictures;
        for (const auto &photo : ovra::test::demoPhotos()) pictures[photo.file] = photo.svg;
        photos.route(QStringLiteral("/photos/<arg>"), [&pictures](const QString &file) {
            const auto found = pictures.find(file);
            if (found == pictures.end()) return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("image/svg+xml", found->second);
        });
        const quint16 photoPort = photos.listen(QHostAddress::LocalHost, 0);
        if (photoPort != 0)
            ovra::test::applyDemoPhotos(api.data(), QStringLiteral("http://127.0.0.1:%1/photos").arg(photoPort));
        QTextStream out(stdout);
        out << "Fake API listening on " << api.baseAddress() << "\n";
        out << "Pairing code: " << code << "\n";
        out << "Staff PINs: Ana Rodríguez 2580 (owner), Luis Peña 1357, María Gómez 4826"
            << (withServices ? ", Pedro Almonte 9173 (barber)\n" : "\n");
        if (requireShift) out << "The demo business requires an open shift.\n";
        out << (withServices ? "The demo business sells services too (OVRA_DEMO_SERVICES=1).\n"
                             : "The demo business sells products only; OVRA_DEMO_SERVICES=1 adds a barber's chair.\n");
        out << "Owner account token: " << api.data().ownerToken << "\n";
        if (photoPort != 0) out << "Demo pictures served on http://127.0.0.1:" << photoPort << "/photos\n";
        // The owner's e-mail sign-in, for pairing from the owner's account: its codes are printed here.
        ovra::test::FakeAuth auth;
        const QString ownerEmail = QStringLiteral("owner@colmado.do");
        auth.addAccount(ownerEmail, api.data().ownerToken);
        QObject::connect(&auth, &ovra::test::FakeAuth::codeSent, &auth, [](const QString &email, const QString &code) {
            QTextStream mail(stdout);
            mail << "Owner sign-in code for " << email << ": " << code << "\n";
            mail.flush();
        });
        out << "Fake sign-in listening on " << auth.baseAddress() << "\n";
        out << "Sign-in client key: " << auth.apiKey() << "\n";
        out << "Owner account: " << ownerEmail << "\n";
        out.flush();
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ovra_fake_api_server: %s\n", e.what());
        return 1;
    }
}
