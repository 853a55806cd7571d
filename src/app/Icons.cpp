/*
 * Draws the menu pictures with QPainter and loads the window's icon from resources. menuIcon()
 * prepares a transparent 16 x 16 pixmap and hands its painter to one paint function per picture.
 * These share the one painter, so each sets the pen and brush it needs before drawing, and later
 * shapes cover earlier ones. The report pictures start from drawPage() and lay their own mark over
 * it.
 */
#include "app/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {

namespace {

// Lines of a page, the motif shared by the report pictures.
void drawPage(QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(ink, 1));
    // The text lines start 3 below the top edge and stop short of the bottom one: a page from 1.5
    // to 14.5 gets five, at 4.5, 6.5, 8.5, 10.5 and 12.5.
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2) {
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

void paintOpen(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    // With antialiasing, a pen 1 wide centred on a half coordinate fills whole pixels: an edge at
    // 1.5 covers 1 to 2. On whole numbers it would blur over two.
    p.drawRect(QRectF(1.5, 4.5, 11, 9));
    p.drawRect(QRectF(1.5, 3.5, 5, 2));
    QPainterPath lid;
    lid.moveTo(3.5, 7.5);
    lid.lineTo(15.5, 7.5);
    lid.lineTo(12.5, 13.5);
    lid.lineTo(1.5, 13.5);
    lid.closeSubpath();
    // The lighter front flap is drawn last, over the folder's back and tab.
    p.setBrush(QColor(250, 225, 130));
    p.drawPath(lid);
}

void paintSaveAs(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 110), 1));
    p.setBrush(QColor(50, 90, 190));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void paintExit(QPainter& p) {
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    p.setPen(QPen(QColor(180, 20, 20), 2));
    // The shaft starts inside the door, which ends at 10.5, and points out to 14.5.
    p.drawLine(QPointF(7, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(12, 5.5), QPointF(14.5, 8));
    p.drawLine(QPointF(12, 10.5), QPointF(14.5, 8));
}

void paintMarkHeaders(QPainter& p) {
    drawPage(p, QRectF(2.5, 1.5, 11, 13), QColor(120, 120, 120));
    p.setPen(Qt::NoPen);
    // The yellow is partly transparent, so the page's lines show through the mark.
    p.setBrush(QColor(255, 230, 0, 170));
    p.drawRect(QRectF(3, 3.5, 10, 4));
}

void paintDeleteHeaders(QPainter& p) {
    drawPage(p, QRectF(1.5, 1.5, 11, 13), QColor(120, 120, 120));
    p.setPen(QPen(QColor(200, 20, 20), 2));
    p.drawLine(QPointF(8, 2), QPointF(14, 8));
    p.drawLine(QPointF(14, 2), QPointF(8, 8));
}

// A page under a lens: the headings are looked for.
void paintFindHeaders(QPainter& p) {
    drawPage(p, QRectF(1.5, 1.5, 10, 13), QColor(120, 120, 120));
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(200, 230, 255, 200));
    p.drawEllipse(QPointF(9.5, 7), 3.5, 3.5);
    p.setPen(QPen(QColor(40, 40, 40), 2.5));
    // The handle starts at the lens's rim: (12, 9.5) is 2.5 right of and below the centre, about
    // 3.5 away, which is the radius.
    p.drawLine(QPointF(12, 9.5), QPointF(15, 12.5));
}

// An arrow turning back.
void paintUndo(QPainter& p) {
    p.setPen(QPen(QColor(30, 90, 160), 2));
    // Without this, drawPath() would fill the bend, as a brush fills an open path as if it were
    // closed.
    p.setBrush(Qt::NoBrush);
    QPainterPath turn;
    turn.moveTo(4, 6);
    turn.lineTo(10, 6);
    turn.cubicTo(15, 6, 15, 13, 10, 13);
    turn.lineTo(6, 13);
    p.drawPath(turn);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 160));
    QPainterPath head;
    head.moveTo(1, 6);
    head.lineTo(6, 2);
    head.lineTo(6, 10);
    head.closeSubpath();
    p.drawPath(head);
}

// A page before a globe: the page as the web shows it.
void paintShowPage(QPainter& p) {
    drawPage(p, QRectF(1.5, 1.5, 10, 13), QColor(120, 120, 120));
    p.setPen(QPen(QColor(20, 70, 140), 1));
    p.setBrush(QColor(90, 160, 230));
    p.drawEllipse(QPointF(11, 10.5), 4.5, 4.5);
    p.setBrush(Qt::NoBrush);
    // The narrow ellipse and the line across make the globe's meridian and equator; the line spans
    // the disc exactly, 11 - 4.5 to 11 + 4.5.
    p.drawEllipse(QPointF(11, 10.5), 2, 4.5);
    p.drawLine(QPointF(6.5, 10.5), QPointF(15.5, 10.5));
}

// A question mark in a blue disc.
void paintHelp(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 160));
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(5.5, 6);
    mark.cubicTo(5.5, 2.5, 10.5, 2.5, 10.5, 6);
    mark.cubicTo(10.5, 8, 8, 8, 8, 10);
    p.drawPath(mark);
    // The dot takes its size from the pen, 2 wide.
    p.drawPoint(QPointF(8, 12.5));
}

} // namespace

QIcon menuIcon(Picture picture) {
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A new Picture needs a case here; without one its icon stays fully transparent.
    switch (picture) {
    case Picture::Open:
        paintOpen(p);
        break;
    case Picture::SaveAs:
        paintSaveAs(p);
        break;
    case Picture::Exit:
        paintExit(p);
        break;
    case Picture::MarkHeaders:
        paintMarkHeaders(p);
        break;
    case Picture::DeleteHeaders:
        paintDeleteHeaders(p);
        break;
    case Picture::FindHeaders:
        paintFindHeaders(p);
        break;
    case Picture::Undo:
        paintUndo(p);
        break;
    case Picture::ShowPage:
        paintShowPage(p);
        break;
    case Picture::Help:
        paintHelp(p);
        break;
    }
    return QIcon(pixmap);
}

QIcon windowIcon() {
    // The same pictures the desktop shows for the program, built in as resources.
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        // The one argument replaces both "%1" marks, so 16 gives the folder 16x16.
        icon.addFile(QStringLiteral(":/icons/%1x%1/net.corvane.TalvoraToHtml.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

} // namespace app
