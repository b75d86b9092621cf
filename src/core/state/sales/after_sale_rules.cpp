/*
 * Derives after-sale choices from the recorded sale alone: refund methods come from its distinct
 * non-deposit payments, and the tax treatment from comparing its lines, discount, tax and total.
 * The proof functions resolve real paths on disk before accepting a file, with the address form
 * reduced to the path form so both meet the same checks.
 */
#include "core/state/sales/after_sale_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace ovra {

QString saleNumberOf(const Sale &sale) {
    return sale.localCode && !sale.localCode->isEmpty() ? *sale.localCode : sale.code;
}

std::vector<PayMethod> paidMethodsOf(const Sale &sale) {
    std::vector<PayMethod> methods;
    for (const SalePayment &payment : sale.payments) {
        if (payment.isDeposit) continue;
        if (std::find(methods.begin(), methods.end(), payment.method) == methods.end())
            methods.push_back(payment.method);
    }
    return methods;
}

std::optional<PayMethod> voidRefundMethod(const Sale &sale) {
    const std::vector<PayMethod> methods = paidMethodsOf(sale);
    if (methods.empty()) return PayMethod::cash;
    // Two payments by the same method still count as one method here.
    if (methods.size() == 1) return methods.front();
    return std::nullopt;
}

PayMethod returnDefaultMethod(const Sale &sale) {
    const std::vector<PayMethod> methods = paidMethodsOf(sale);
    return methods.size() == 1 ? methods.front() : PayMethod::cash;
}

std::optional<bool> saleTaxAddedOnTop(const Sale &sale) {
    if (sale.taxMinor <= 0) return std::nullopt;
    // The wider type keeps the sum of many large line amounts from overflowing.
    __int128 lines = 0;
    for (const SaleLine &line : sale.lines) lines += line.lineTotalMinor;
    const __int128 net = lines - sale.ticketDiscountMinor;
    // With lines of 1000, a discount of 100 and tax of 162, a total of 900 means included and 1062
    // means added. Tax is above zero here, so both can never match.
    if (net == sale.totalMinor) return false;
    if (net + sale.taxMinor == sale.totalMinor) return true;
    return std::nullopt;
}

bool returnAddsTax(const Sale &sale, bool pricesIncludeTax) {
    return saleTaxAddedOnTop(sale).value_or(!pricesIncludeTax);
}

bool taxIdCheckDigitOk(const QString &taxId) {
    QString digits;
    for (const QChar c : taxId) {
        if (c == QLatin1Char('-') || c.isSpace()) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        digits.append(c);
    }
    auto at = [&digits](int i) { return digits.at(i).unicode() - '0'; };
    if (digits.size() == 9) {
        static constexpr int kWeights[8] = {7, 9, 8, 6, 5, 4, 3, 2};
        int sum = 0;
        for (int i = 0; i < 8; ++i) sum += at(i) * kWeights[i];
        const int rest = sum % 11;
        // Rests 0 and 1 would give 11 and 10, which are not single digits, so they map to 2 and 1.
        // For 100000004 the sum is 7 and the check digit 11 - 7 = 4.
        const int check = rest == 0 ? 2 : rest == 1 ? 1 : 11 - rest;
        return check == at(8);
    }
    if (digits.size() == 11) {
        int sum = 0;
        for (int i = 0; i < 10; ++i) {
            const int v = at(i) * (i % 2 == 0 ? 1 : 2);
            // A doubled digit above 9 adds its two digits: 7 becomes 14 and adds 5.
            sum += v / 10 + v % 10;
        }
        // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
        return (10 - sum % 10) % 10 == at(10);
    }
    return false;
}

ProofRoute proofRouteFor(const SalePayment &payment, bool localFileExists) {
    const bool hasId = payment.id && !payment.id->isEmpty();
    // The local file serves only a payment without an id; one with an id goes to the server even
    // when the file exists.
    if (!hasId && payment.proofLocal && !payment.proofLocal->isEmpty() && localFileExists) return ProofRoute::localFile;
    return hasId ? ProofRoute::serverLink : ProofRoute::unavailable;
}

std::optional<QString> proofFileInFolder(const QString &url, const QString &proofsFolder) {
    const QUrl parsed(url);
    if (!parsed.isValid() || !parsed.isLocalFile()) return std::nullopt;
    return proofPathInFolder(parsed.toLocalFile(), proofsFolder);
}

std::optional<QString> proofPathInFolder(const QString &localPath, const QString &proofsFolder) {
    if (proofsFolder.isEmpty() || localPath.isEmpty()) return std::nullopt;
    const QString path = QDir::cleanPath(localPath);
    const QString folder = QDir::cleanPath(QFileInfo(proofsFolder).absoluteFilePath());
    if (!QFileInfo(path).isAbsolute()) return std::nullopt;
    // The real places, so a link inside the folder cannot lead out of it.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realPath = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing file or folder ends
    // here.
    if (realFolder.isEmpty() || realPath.isEmpty()) return std::nullopt;
    // The added slash keeps a sibling such as "proofs-old" from passing as "proofs".
    if (!realPath.startsWith(realFolder + QLatin1Char('/')) || !QFileInfo(realPath).isFile()) return std::nullopt;
    return realPath;
}

}  // namespace ovra
