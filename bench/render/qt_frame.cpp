/*
 * Replays a draw list through QPainter onto a premultiplied ARGB image. The constructor does the
 * conversion once: pictures become QImages, and each quad becomes an Op with its transform,
 * composition mode, opacity and clip. That leaves draw() with little but Qt's own painting to
 * time, and result() turns the image back into our byte order. Quads that Qt cannot reproduce
 * exactly are still drawn, but counted.
 */
#include "qt_frame.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <map>
#include <utility>
#include <vector>

namespace bench {

namespace {

using Mode = QPainter::CompositionMode;

struct Composition {
    Mode mode;
    bool exact;
};

// Qt's modes on premultiplied colour against our src * S + dst * D (alpha
// source over when a factor reads colour).
Composition compositionFor(fw::BlendFunc b) {
    using F = fw::BlendFactor;
    struct Row {
        fw::BlendFunc blend;
        Composition comp;
    };
    static constexpr Row kRows[] = {
        {{F::One, F::OneMinusSrcAlpha}, {QPainter::CompositionMode_SourceOver, true}},
        {{F::One, F::One}, {QPainter::CompositionMode_Plus, true}},
        {{F::One, F::Zero}, {QPainter::CompositionMode_Source, true}},
        {{F::Zero, F::OneMinusSrcAlpha}, {QPainter::CompositionMode_DestinationOut, true}},
        {{F::One, F::OneMinusSrcColor}, {QPainter::CompositionMode_Screen, true}},
        // Qt adds src * (1 - dst alpha): the same over an opaque frame only.
        {{F::DstColor, F::OneMinusSrcAlpha}, {QPainter::CompositionMode_Multiply, false}},
        // The inverting lens: Qt's exclusion is it for white texels only.
        {{F::OneMinusDstColor, F::OneMinusSrcAlpha}, {QPainter::CompositionMode_Exclusion, false}},
    };
    for (const Row& r : kRows)
        if (r.blend == b) return r.comp;
    // A blend missing from the table is drawn as source over and counted as approximate.
    return {QPainter::CompositionMode_SourceOver, false};
}

QRectF qtRect(const fw::Rect& r) { return {r.minX(), r.minY(), r.size.width, r.size.height}; }

// Both types map x to a * x + c * y + tx, so the fields pass in the same order, with no
// transposing.
QTransform qtTransform(const fw::Affine& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

}  // namespace

struct QtFrame::Impl {
    struct Source {
        std::vector<std::uint32_t> bits;
        QImage image;
    };
    struct Op {
        const QImage* image = nullptr;  // null: a solid fill of `fill`
        QRectF rect;                    // texels, or for a fill the quad's local points
        QTransform transform;
        QColor fill;
        qreal opacity = 1;
        Mode mode = QPainter::CompositionMode_SourceOver;
        bool turned = false;  // rotated or sheared: antialiased edges, as ours
        bool clipped = false;
        QRect clip;
    };
    QImage dest;
    // Keyed by picture address, so a picture shared by many quads is converted once.
    std::map<const fw::Image*, Source> sources;
    std::vector<Op> ops;
    int approximated = 0;
};

QtFrame::QtFrame(const Frame& f) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.dest = QImage(f.width, f.height, QImage::Format_ARGB32_Premultiplied);
    // Cleared here only: draw() paints over whatever the image holds, so a second call blends onto
    // the first one's pixels.
    m.dest.fill(Qt::transparent);
    for (const fw::DrawQuad& q : f.quads) {
        Impl::Op op;
        const Composition comp = compositionFor(q.blend);
        op.mode = comp.mode;
        bool exact = comp.exact;
        if (q.image) {
            auto it = m.sources.find(q.image);
            if (it == m.sources.end()) {
                Impl::Source s;
                s.bits = toArgb(*q.image);
                // Wraps the words without copying; `bits` stays put inside the map.
                s.image = QImage(reinterpret_cast<const uchar*>(s.bits.data()), q.image->width, q.image->height,
                                 q.image->width * 4, QImage::Format_ARGB32_Premultiplied);
                it = m.sources.emplace(q.image, std::move(s)).first;
            }
            // Safe to keep while more sources are added, because a std::map never moves its
            // elements; a vector of sources would leave this pointer dangling.
            op.image = &it->second.image;
            op.rect = qtRect(q.src);
            const fw::Affine t = texelToPixel(q);
            op.transform = qtTransform(t);
            op.turned = t.b != 0 || t.c != 0;
            op.opacity = q.color.a / 255.0;
            // Only alpha reaches Qt, as the opacity (200 becomes 0.784). A tint is dropped, and
            // texelToPixel ignores flips, so either one makes the quad approximate.
            exact = exact && q.color.r == 255 && q.color.g == 255 && q.color.b == 255 && !q.flipX && !q.flipY;
        } else {
            // A fill has no texels, so it uses the local rectangle and the quad's own matrix. Its
            // alpha travels in the colour, and opacity stays 1.
            op.rect = qtRect(q.dest);
            op.transform = qtTransform(q.toTarget);
            op.turned = q.toTarget.b != 0 || q.toTarget.c != 0;
            op.fill = QColor(q.color.r, q.color.g, q.color.b, q.color.a);
        }
        op.clipped = q.clipped;
        op.clip = QRect(q.clip.x0, q.clip.y0, q.clip.x1 - q.clip.x0, q.clip.y1 - q.clip.y0);
        m.approximated += !exact;
        m.ops.push_back(op);
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
QtFrame::~QtFrame() = default;

// Painter state carries over from one op to the next, so each pass sets clip, transform, hints,
// mode and opacity anew, even where an op uses the defaults.
void QtFrame::draw() {
    QPainter p(&impl_->dest);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Impl::Op& op : impl_->ops) {
        if (op.clipped) {
            p.resetTransform();  // the clip is in frame pixels
            p.setClipRect(op.clip);
        } else {
            p.setClipping(false);
        }
        p.setTransform(op.transform);
        p.setRenderHint(QPainter::Antialiasing, op.turned);
        p.setCompositionMode(op.mode);
        p.setOpacity(op.opacity);
        // Source and target rectangles are the same because the transform already takes texels to
        // frame pixels.
        if (op.image) p.drawImage(op.rect, *op.image, op.rect);
        else p.fillRect(op.rect, op.fill);
    }
}

// constBits() reads without detaching, which would copy the image. Rows of 32-bit pixels need no
// padding, so the whole image can be read as one run of words.
fw::Image QtFrame::result() const {
    const QImage& d = impl_->dest;
    return fromArgb(reinterpret_cast<const std::uint32_t*>(d.constBits()), d.width(), d.height());
}

int QtFrame::approximated() const { return impl_->approximated; }

// The Qt library loaded at run time, which may differ from the one compiled against.
const char* QtFrame::version() { return qVersion(); }

}  // namespace bench
