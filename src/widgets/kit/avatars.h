#pragma once

#include "widgets/kit/kit_paint.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace ovra {

class PosPhoto;

// A staff member as a round photo, or as their initials on a circle tinted with their role's colour.
class PersonAvatar final : public QWidget {
    Q_OBJECT
public:
    PersonAvatar(const QString &name, double size, std::optional<QColor> colour = std::nullopt,
                 const QString &photoUrl = {}, QWidget *parent = nullptr);
    [[nodiscard]] QString initials() const { return initials_; }
    [[nodiscard]] bool showsPhoto() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString initials_;
    double size_;
    std::optional<QColor> colour_;
    PosPhoto *photo_ = nullptr;
};

enum class BusinessLogoShape { circle, rounded };

// The business's logo, or its initials on a soft green tile, as a circle or a rounded square.
class BusinessLogo final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QByteArray bytes = {};  // a logo just picked, not yet uploaded; wins over the URL
        QString url = {};
        QString name = {};
        double size = 64;
        BusinessLogoShape shape = BusinessLogoShape::rounded;
    };
    explicit BusinessLogo(const Options &options, QWidget *parent = nullptr);

    // Initials of a business name: a single word gives its first two letters.
    [[nodiscard]] static QString initials(const QString &name);

    enum class Content { bytes, photo, initials };
    [[nodiscard]] Content content() const { return content_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
    Content content_ = Content::initials;
    QImage decoded_;
    PosPhoto *photo_ = nullptr;
};

}  // namespace ovra
