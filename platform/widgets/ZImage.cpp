/*
 * Shows either a still picture or a movie's current frame; setting one drops the other. New
 * content goes through fitTo(), which sizes the widget, and then update(), while painting and
 * sizeHint() both read currentPicture().
 */
#include "platform/widgets/ZImage.h"

#include <QMovie>
#include <QPainter>

ZImage::ZImage(QWidget *parent, const char *name, int flags) : QWidget(parent)
{
    Q_UNUSED(flags);
    setObjectName(QString::fromLatin1(name && *name ? name : "ZImage"));
    resize(0, 0);
}

void ZImage::setPixmap(const QPixmap &picture)
{
    // The movie is not owned and may run on, so its signal is cut; otherwise its frames would keep
    // causing repaints here.
    if (m_movie)
        disconnect(m_movie, nullptr, this, nullptr);
    m_movie = nullptr;
    m_pixmap = picture;
    fitTo(picture);
    update();
}

void ZImage::setMovie(QMovie *movie)
{
    if (m_movie)
        disconnect(m_movie, nullptr, this, nullptr);
    m_pixmap = QPixmap();
    m_movie = movie;
    if (movie && movie->isValid()) {
        connect(movie, &QMovie::frameChanged, this, &ZImage::frameChanged);
        if (movie->state() == QMovie::NotRunning)
            movie->start();
        // A movie that was already running gives its size now, without waiting for its next frame.
        fitTo(movie->currentPixmap());
    }
    update();
}

QPixmap ZImage::currentPicture() const
{
    if (m_movie)
        return m_movie->isValid() ? m_movie->currentPixmap() : QPixmap();
    // If the movie is destroyed, this is the null pixmap that setMovie() left, so nothing is
    // drawn.
    return m_pixmap;
}

QSize ZImage::sizeHint() const
{
    const QPixmap shown = currentPicture();
    return shown.isNull() ? QSize(0, 0) : shown.deviceIndependentSize().toSize();
}

void ZImage::paintEvent(QPaintEvent *)
{
    const QPixmap shown = currentPicture();
    if (shown.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, shown);
}

void ZImage::frameChanged()
{
    const QPixmap frame = m_movie ? m_movie->currentPixmap() : QPixmap();
    // Compared with the last fitted size, not size(), so that a resize by hand survives frames of
    // equal size.
    if (!frame.isNull() && frame.deviceIndependentSize().toSize() != m_fitted)
        fitTo(frame);
    update();
}

void ZImage::fitTo(const QPixmap &picture)
{
    if (picture.isNull())
        return;
    m_fitted = picture.deviceIndependentSize().toSize();
    if (m_fitted != size())
        resize(m_fitted);
}
