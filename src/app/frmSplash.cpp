/*
 * Builds the whole splash dialog in its constructor: coloured labels and one button are created at
 * design positions, then texts that depend on the arguments are filled in and the column is
 * rearranged. The final vertical positions are worked out upwards from the button, so the button's
 * geometry must be set first. Pressing the button is what ends the dialog, because the header
 * overrides reject() to do nothing.
 */
#include "app/frmSplash.h"

#include "widgets/WindowHelpers.h"

#include <QLabel>
#include <QPushButton>

namespace korvalen {

namespace {

// The label belongs to its parent, which deletes it, so callers keep the pointer without owning
// it. Position and size come in twips and are rounded to pixels one by one.
QLabel *MakeLabel(QWidget *parent, const QString &text, const QString &family, int points,
                  const QColor &colour, int left, int top, int width, int height)
{
    auto *label = new QLabel(text, parent);
    QFont font(family, points);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return label;
}

} // namespace

frmSplash::frmSplash(int channelCount, const QString &versionText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Korvalen"));
    // 8835 by 6255 twips make 589 by 417 pixels.
    setFixedSize(Px(8835), Px(6255));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 192));
    setPalette(palette);
    // The single border of the window.
    setStyleSheet(QStringLiteral("korvalen--frmSplash { border: 1px solid #000040; }"));

    title_ = MakeLabel(this, QStringLiteral("Korvalen"), QStringLiteral("Times New Roman"), 63,
                       Qt::yellow, 2040, 300, 5175, 1230);
    title_->setObjectName(QStringLiteral("lblTitle"));
    product_ =
        MakeLabel(this, QString(), QStringLiteral("Arial"), 24, Qt::green, 435, 2775, 8070, 1590);
    product_->setObjectName(QStringLiteral("lblProduct"));
    notice_ = MakeLabel(this, QStringLiteral("Laboratory ion analysis"), QStringLiteral("Arial"),
                        12, Qt::white, 2280, 5115, 4515, 315);
    notice_->setObjectName(QStringLiteral("lblNotice"));
    version_ =
        MakeLabel(this, QString(), QStringLiteral("Arial"), 15, Qt::white, 1917, 4695, 5000, 390);
    version_->setObjectName(QStringLiteral("lblVersion"));

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setFont(QFont(QStringLiteral("Arial"), 9));
    ok_->setGeometry(Px(3735), Px(5625), Px(1872), Px(372));
    ok_->setDefault(true);
    // The splash goes out of sight before the main window comes up, then unloads.
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Slots connected directly to OkPressed run before accept(), so they already find the
        // splash hidden.
        hide();
        Q_EMIT OkPressed();
        accept();
    });

    // The load: the product and version texts, every label and the button centred on the
    // window's width, the notice one button height above the button, the version right above
    // the notice.
    product_->setText(QStringLiteral("%1-Channel Korvalen").arg(channelCount));
    version_->setText(versionText);
    for (QWidget *w : {static_cast<QWidget *>(title_), static_cast<QWidget *>(product_),
                       static_cast<QWidget *>(notice_), static_cast<QWidget *>(version_),
                       static_cast<QWidget *>(ok_)})
        CentreInParent(w);
    // The notice must move before the version, whose place is read from it. With the button at y
    // 375 and 25 pixels high, the 21-pixel notice goes to 375 - 25 - 21 = 329, and the 26-pixel
    // version to 329 - 26 = 303.
    notice_->move(notice_->x(), ok_->y() - ok_->height() - notice_->height());
    version_->move(version_->x(), notice_->y() - version_->height());
    CentreForm(this);
}

} // namespace korvalen
