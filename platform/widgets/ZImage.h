#pragma once

#include <QPixmap>
#include <QPointer>
#include <QMovie>
#include <QWidget>

// A picture or an animation on a transparent background, drawn at its own
// size from the top-left corner. The widget takes the picture's size when a
// picture is set and when a movie's frame size changes; resized by hand it
// keeps that size until then.
class ZImage : public QWidget
{
    Q_OBJECT
public:
    explicit ZImage(QWidget *parent = nullptr, const char *name = nullptr, int flags = 0);

    // Shows the picture (and stops showing a movie). A null picture shows nothing.
    void setPixmap(const QPixmap &picture);
    QPixmap pixmap() const { return m_pixmap; }

    // Shows the movie's frames (and drops the picture). The movie is not
    // owned; it is started if it is not running. Null or an invalid movie
    // shows nothing.
    void setMovie(QMovie *movie);
    QMovie *movie() const { return m_movie; }

    // What is on show now: the picture, or the movie's current frame.
    QPixmap currentPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void frameChanged();
    void fitTo(const QPixmap &picture);

    QPixmap m_pixmap;
    QPointer<QMovie> m_movie;
    QSize m_fitted;
};
