/*
 * Builds fixed sample data for a receipt. The business and the sale are parsed from JSON through
 * the same fromJson functions the models offer, the logo is drawn in memory, and sampleReceiptData
 * joins them with the caller's labels and optional logo. The amounts depend on one another, so a
 * change to one usually needs changes to others.
 */
#include "printer/sample_receipt.h"

#include <QBuffer>
#include <QPainter>

namespace ovra::test {

BusinessInfo sampleBusiness() {
    return BusinessInfo::fromJson(Json::parse(R"({
        "id": "b1", "name": "Colmado Doña Rosa & Barbería El Primo",
        "rnc": "131-12345-6", "address": "Calle El Conde #45, Zona Colonial, Santo Domingo",
        "phone": "809–555–0123", "currency_code": "DOP"})"));
}

// Amounts are in minor units and add up. Lines: 3 * 12500 = 37500, 1.5 * 8500 = 12750 and 50000 -
// 5000 = 45000, together 95250, which is also subtotal 80720 plus tax 14530. The payments, 60250 +
// 40000, cover that total and the tip of 5000; the change is 80000 - 60250 = 19750.
Sale sampleSale() {
    return Sale::fromJson(Json::parse(R"({
        "id": "s-123", "code": "V-000123", "sold_at": "2024-05-01T14:30:00",
        "employee": {"name": "Ana Rodríguez"},
        "customer": {"name": "José Peña", "tax_id": "001-1234567-8"},
        "lines": [
            {"name": "Refresco Coca-Cola", "variant_label": "2 L", "quantity": 3,
             "unit_price_minor": 12500, "line_total_minor": 37500},
            {"name": "Queso de freír", "quantity": 1, "unit_price_minor": 8500, "line_total_minor": 12750,
             "measure": {"unit": "pound", "amount": 1.5, "unit_price_minor": 8500}},
            {"name": "Corte de cabello y barba", "quantity": 1, "unit_price_minor": 50000,
             "line_total_minor": 45000, "staff_name": "Luis Peña"}
        ],
        "payments": [
            {"method": "cash", "amount_minor": 60250, "cash_received_minor": 80000, "change_minor": 19750},
            {"method": "card", "amount_minor": 40000, "reference": "4821"}
        ],
        "totals": {"line_discounts_minor": 5000, "ticket_discount_minor": 0, "subtotal_minor": 80720,
                   "tax_minor": 14530, "total_minor": 95250},
        "change_minor": 19750,
        "fiscal": {"ncf_type": "B02", "ncf": "B0200000123"},
        "receipt_url": "https://ovra.do/r/AbC123xyz",
        "tips": [{"staff_name": "Luis Peña", "amount_minor": 5000}],
        "currency_code": "DOP"})"));
}

QByteArray sampleLogoPng(int width, int height) {
    // The alpha channel is what keeps the background transparent in the PNG.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(20, 40, 90));
    painter.setPen(Qt::NoPen);
    // Leaves 4 pixels around the circle on the shorter side, which must therefore be longer than
    // 8. At 320 x 160 the circle is 152 across and the square in its middle is 50.
    const int side = std::min(width, height) - 8;
    painter.drawEllipse(QRect((width - side) / 2, (height - side) / 2, side, side));
    painter.setBrush(QColor(240, 200, 60));
    painter.drawRect(QRect(width / 2 - side / 6, height / 2 - side / 6, side / 3, side / 3));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

ReceiptData sampleReceiptData(const ReceiptLabels &labels, std::optional<QImage> logo) {
    // The line break gives the header two lines, and the footer is left unset.
    return ReceiptData{.business = sampleBusiness(),
                       .sale = sampleSale(),
                       .labels = labels,
                       .header = QStringLiteral("¡Abierto todos los días!\nDelivery: 809-555-0124"),
                       .footer = std::nullopt,
                       .logo = std::move(logo)};
}

}  // namespace ovra::test
