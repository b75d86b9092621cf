#pragma once

// Product pictures for the demo business, drawn here as small vector pictures (no photo is taken from anywhere):
// a bottle, a can, a sack, a box or fruit on a soft backdrop, in the product's own colours. The demo server serves
// them over HTTP beside the fake API; tests can write them to files.

#include "fake_api/fake_api.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace ovra::test {

struct DemoPhoto {
    QString productId;
    QString file;  // "<product id>.svg"
    QByteArray svg;
};

// The pictures of the demo catalog's photographed products (a part of them, so the grid shows both looks).
[[nodiscard]] std::vector<DemoPhoto> demoPhotos();

// Points the demo products that have a picture at `baseUrl` + "/" + the picture's file.
void applyDemoPhotos(FakeData &data, const QString &baseUrl);

}  // namespace ovra::test
