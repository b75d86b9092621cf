#pragma once

// Small helpers for the receipt tests: a sale from a JSON text, and a receipt's items as the lines they print.

#include "core/hardware/printer/receipt_data.h"
#include "core/hardware/printer/receipt_layout.h"

#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace ovra::test {

inline Sale saleFrom(const char *json) {
    return Sale::fromJson(Json::parse(json));
}

inline ReceiptData receiptOf(const Sale &sale, const ReceiptLabels &labels = ReceiptLabels::english()) {
    return ReceiptData{
        .business = BusinessInfo::fromJson(Json::parse(R"({"name": "Colmado Rosa"})")), .sale = sale, .labels = labels};
}

// Each item as one line: a text as it stands (big and bold ones marked "[B]" and "[b]", centred ones "^",
// right-aligned ones ">"), a rule as dashes, a feed as "<feed n>", a QR code as "<qr data>", a logo as
// "<logo WxH>".
inline QStringList printed(const std::vector<ReceiptItem> &items, int columns) {
    QStringList out;
    for (const ReceiptItem &item : items) {
        if (const auto *t = std::get_if<RText>(&item)) {
            QString marks;
            if (t->big) marks += QStringLiteral("[B]");
            if (t->bold && !t->big) marks += QStringLiteral("[b]");
            if (t->bold && t->big) marks = QStringLiteral("[B]");
            if (t->align == ReceiptAlign::center) marks += QLatin1Char('^');
            if (t->align == ReceiptAlign::right) marks += QLatin1Char('>');
            out << marks + t->text;
        } else if (std::holds_alternative<RHr>(item)) {
            out << QString(columns, QLatin1Char('-'));
        } else if (const auto *f = std::get_if<RFeed>(&item)) {
            out << QStringLiteral("<feed %1>").arg(f->lines);
        } else if (const auto *q = std::get_if<RQr>(&item)) {
            out << QStringLiteral("<qr %1>").arg(q->data);
        } else if (const auto *l = std::get_if<RLogo>(&item)) {
            out << QStringLiteral("<logo %1x%2>").arg(l->image.width()).arg(l->image.height());
        }
    }
    return out;
}

// Runs a test body in a fixed time zone (four hours behind UTC, no summer time), so that local times differ
// from UTC ones on every machine.
class SantoDomingoTime {
public:
    SantoDomingoTime() : before_(std::getenv("TZ") ? std::getenv("TZ") : ""), had_(std::getenv("TZ") != nullptr) {
        setenv("TZ", "AST4", 1);
        tzset();
    }
    ~SantoDomingoTime() {
        if (had_) {
            setenv("TZ", before_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    SantoDomingoTime(const SantoDomingoTime &) = delete;
    SantoDomingoTime &operator=(const SantoDomingoTime &) = delete;

private:
    std::string before_;
    bool had_;
};

}  // namespace ovra::test
