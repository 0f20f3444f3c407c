#pragma once

// The window's icon in every installed size, 16 to 256 pixels. 16 and 32
// are pixels (KarbenIcons.h); the larger ones are the installed PNG files,
// built into the program. Nothing is read until a size is asked for: X11
// takes every size at the window's first show, Windows only 16 and 32, the
// offscreen platform none. (QIcon::addFile would read each file at once,
// and Qt's image reader loads every image plugin to find the format.)

#include "KarbenIcons.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>

namespace karben::icons {

// icons/hicolor/karben-N.png, under iconResource(N) in the resources.
inline constexpr int kFileSizes[] = {24, 48, 64, 128, 256};
inline constexpr int kAllSizes[] = {16, 24, 32, 48, 64, 128, 256};

[[nodiscard]] inline QString iconResource(int size)
{
    return QStringLiteral(":/karben/icons/karben-%1.png").arg(size);
}

class WindowIconEngine final : public QIconEngine {
public:
    QIconEngine* clone() const override { return new WindowIconEngine(*this); }
    QString key() const override { return QStringLiteral("KarbenWindowIcon"); }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QList<QSize> sizes;
        for (const int size : kAllSizes) {
            sizes << QSize(size, size);
        }
        return sizes;
    }

    // The smallest size that covers the request, scaled down to it; never
    // larger than 256.
    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        const int side = std::min(size.width(), size.height());
        return side <= 0 ? QSize() : QSize(std::min(side, coveringSize(side)), std::min(side, coveringSize(side)));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty()) {
            return {};
        }
        const QImage& source = image(coveringSize(actual.width()));
        return QPixmap::fromImage(
            source.size() == actual ? source : source.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static int coveringSize(int side)
    {
        const auto* found =
            std::find_if(std::begin(kAllSizes), std::end(kAllSizes), [side](int s) { return s >= side; });
        return found == std::end(kAllSizes) ? kAllSizes[std::size(kAllSizes) - 1] : *found;
    }

    const QImage& image(int size)
    {
        QImage& cached = m_images[size];
        if (cached.isNull()) {
            if (size == kSize16 || size == kSize32) {
                // The pixels as they are, with no image reader.
                const std::uint32_t* pixels = size == kSize16 ? kPixels16 : kPixels32;
                cached = QImage(reinterpret_cast<const uchar*>(pixels), size, size, QImage::Format_ARGB32);
            } else {
                cached = QImage(iconResource(size), "PNG");
            }
        }
        return cached;
    }

    std::map<int, QImage> m_images;
};

[[nodiscard]] inline QIcon windowIcon()
{
    return QIcon(new WindowIconEngine);
}

} // namespace karben::icons
