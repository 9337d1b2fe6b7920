// A paint device that records what is painted on it: each text with its baseline position,
// pen colour and weight, and each line with its pen width. Lets a test check where a painting
// put things without reading pixels.
#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>

namespace korvalen::test {

// Baseline is in device coordinates, with the painter's transform already applied.
struct DrawnText
{
    QString Text;
    QPointF Baseline;
    QColor Colour;
    bool Bold = false;
};

// The ends are in device coordinates, but Width is the pen's own value and does not follow a
// scaling transform.
struct DrawnLine
{
    QLineF Line;
    QColor Colour;
    qreal Width = 0;
};

class RecordingEngine final : public QPaintEngine
{
public:
    // Claiming all features makes QPainter hand over texts, lines and the transform as they are,
    // instead of emulating them with other primitives.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // Clears nothing, so several paintings on one device add up in the same lists.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // QPainter reports only what changed, so the pen and transform are kept until their dirty flag
    // comes again.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            pen_ = state.pen();
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    // Pure virtual in QPaintEngine, so it must exist; pixmaps leave no record.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        Texts.append({item.text(), transform_.map(p), pen_.color(), item.font().bold()});
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            Lines.append({transform_.map(lines[i]), pen_.color(), pen_.widthF()});
    }
    // QPainter may send integer lines through this overload; both end up in the same list.
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            Lines.append({transform_.map(QLineF(lines[i])), pen_.color(), pen_.widthF()});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> Texts;
    QList<DrawnLine> Lines;

private:
    QPen pen_;
    QTransform transform_;
};

// `dpi` dots per inch in both directions, `width` × `height` device pixels.
class RecordingDevice final : public QPaintDevice
{
public:
    RecordingDevice(int dpi, int width, int height)
        : dpi_(dpi)
        , width_(width)
        , height_(height)
    {
    }
    // Qt declares this const although painting changes the engine, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &engine_; }
    RecordingEngine &Engine() const { return engine_; }

    // Matches the whole text and returns the first hit; further painting may move the list and
    // invalidate the pointer.
    const DrawnText *Find(const QString &text) const
    {
        for (const DrawnText &t : engine_.Texts) {
            if (t.Text == text)
                return &t;
        }
        return nullptr;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            // An inch is 25.4 mm, kept in integers as 254 / 10: 600 pixels at 300 dpi give 50, the
            // fraction being dropped.
            return width_ * 254 / (10 * dpi_);
        case PdmHeightMM:
            return height_ * 254 / (10 * dpi_);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point integer, so the scale itself stands for 1.0.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    mutable RecordingEngine engine_;
    int dpi_;
    int width_;
    int height_;
};

} // namespace korvalen::test
