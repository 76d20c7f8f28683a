#include "hostsdk/pdf/HostPdfShaper.h"

#include <hb-ot.h>
#include <hb.h>

#include <utility>

#include "hostsdk/pdf/HostPdfFontChoice.h"

namespace {

// The most stretches, and glyphs, a shaper keeps: text that never comes again must not grow it
// without end.
constexpr int cMostShaped = 8192;
constexpr int cMostShapedGlyphs = 1 << 16;
constexpr char16_t cSoftHyphen = 0x00AD;
constexpr char16_t cHyphen = 0x2010;

// A table of the face for HarfBuzz, read from Qt's face, which knows the file and the index of
// the face in it.
hb_blob_t* Table(hb_face_t*, hb_tag_t tag, void* face) {
    if (tag == 0)
        return nullptr;
    const char name[4] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                          static_cast<char>(tag)};
    auto* data = new QByteArray(static_cast<const QRawFont*>(face)->fontTable(name));
    if (data->isEmpty()) {
        delete data;
        return nullptr;
    }
    return hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY, data,
                          [](void* kept) { delete static_cast<QByteArray*>(kept); });
}

// The characters of `text`, each with its first UTF-16 unit; a lone half of a surrogate pair as
// itself.
std::vector<std::pair<int, char32_t>> Characters(const QString& text) {
    std::vector<std::pair<int, char32_t>> characters;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            characters.emplace_back(i, QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else {
            characters.emplace_back(i, text[i].unicode());
        }
    }
    return characters;
}

}  // namespace

struct HostPdfShaper::Face {
    explicit Face(const QRawFont& raw) : raw(raw) {
        face = hb_face_create_for_tables(Table, &this->raw, nullptr);
        font = hb_font_create(face);
        hb_ot_font_set_funcs(font);
        const int upem = static_cast<int>(hb_face_get_upem(face));
        hb_font_set_scale(font, upem, upem);
        scale = upem > 0 ? raw.pixelSize() / upem : 0;
        buffer = hb_buffer_create();
        const QVector<quint32> spaceGlyph = raw.glyphIndexesForString(QStringLiteral(" "));
        space = spaceGlyph.isEmpty() ? 0 : raw.advancesForGlyphIndexes(spaceGlyph).value(0).x();
        hyphen = raw.supportsCharacter(QChar(cHyphen)) ? cHyphen : u'-';
    }
    ~Face() {
        for (const auto& plan : plans)
            hb_shape_plan_destroy(plan.second);
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // The plan for the buffer's direction and script, made once: HarfBuzz would look it up
    // again for each run.
    hb_shape_plan_t* Plan(hb_buffer_t* text) const {
        hb_segment_properties_t properties;
        hb_buffer_get_segment_properties(text, &properties);
        for (const auto& plan : plans)
            if (hb_segment_properties_equal(&properties, &plan.first))
                return plan.second;
        plans.emplace_back(properties, hb_shape_plan_create_cached(face, &properties, nullptr, 0, nullptr));
        return plans.back().second;
    }

    QRawFont raw;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    double scale = 0;
    double space = 0;
    char16_t hyphen = u'-';
    mutable std::vector<std::pair<hb_segment_properties_t, hb_shape_plan_t*>> plans;
};

QList<QGlyphRun> HostPdfShapedRun::GlyphRuns() const {
    if (glyphs.isEmpty())
        return {};
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return {run};
}

HostPdfShaper::HostPdfShaper() = default;

HostPdfShaper::~HostPdfShaper() = default;

void HostPdfShaper::Add(const QRawFont& face) { mFaces.push_back(std::make_unique<Face>(face)); }

HostPdfShapedRun HostPdfShaper::Shape(int index, bool unshaped, bool rightToLeft, bool hyphen,
                                      const QString& text) const {
    const Face& face = *mFaces[static_cast<std::size_t>(index)];
    if (unshaped)
        return ShapeApart(face, text);
    QString shown = text;
    if (hyphen && !shown.isEmpty() && shown.back() == QChar(cSoftHyphen))
        shown.back() = QChar(face.hyphen);
    hb_buffer_t* buffer = face.buffer;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(shown.utf16()), shown.size(), 0, shown.size());
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // The same shapes whatever the machine's locale.
    hb_buffer_set_language(buffer, hb_language_from_string("und", -1));
    hb_buffer_guess_segment_properties(buffer);
    // What is default-ignorable draws nothing, not even a space glyph that a reader of the PDF
    // would take for a space between words.
    hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_shape_plan_execute(face.Plan(buffer), face.font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // A cluster draws something when one of its characters is not default-ignorable: one of
    // nothing else (a joiner, a soft hyphen in mid-line, a filler) has no glyph and no advance.
    const std::size_t units = static_cast<std::size_t>(shown.size());
    std::vector<bool> visible(units, false);
    for (const auto& character : Characters(shown))
        visible[static_cast<std::size_t>(character.first)] = !HostPdfFontChoice::IsDefaultIgnorable(character.second);
    std::vector<bool> starts(units, false);
    for (unsigned int i = 0; i < count; ++i)
        if (infos[i].cluster < units)
            starts[infos[i].cluster] = true;
    std::vector<bool> inks(units, false);
    bool ink = false;
    for (std::size_t i = units; i-- > 0;) {
        ink = ink || visible[i];
        if (starts[i]) {
            inks[i] = ink;
            ink = false;
        }
    }
    HostPdfShapedRun shaped{face.raw, {}, {}, {}, 0};
    shaped.glyphs.reserve(static_cast<int>(count));
    shaped.positions.reserve(static_cast<int>(count));
    shaped.clusters.reserve(static_cast<int>(count));
    double x = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const int cluster = static_cast<int>(infos[i].cluster);
        if (static_cast<std::size_t>(cluster) >= units || !inks[static_cast<std::size_t>(cluster)])
            continue;
        shaped.glyphs.push_back(infos[i].codepoint);
        shaped.positions.push_back(
                QPointF(x + positions[i].x_offset * face.scale, -positions[i].y_offset * face.scale));
        shaped.clusters.push_back(cluster);
        x += positions[i].x_advance * face.scale;
    }
    shaped.advance = x;
    return shaped;
}

HostPdfShapedRun HostPdfShaper::ShapeApart(const Face& face, const QString& text) const {
    const QRawFont& raw = face.raw;
    HostPdfShapedRun shaped{raw, {}, {}, {}, 0};
    for (const auto& character : Characters(text)) {
        if (HostPdfFontChoice::DrawsNothing(character.second)) {
            shaped.advance += QChar::isSpace(static_cast<uint>(character.second)) ? face.space : 0;
            continue;
        }
        // The face's own glyph where it has one (a mark set with a missing character), else its
        // empty box, glyph 0.
        const uint code = static_cast<uint>(character.second);
        const QVector<quint32> glyph = raw.supportsCharacter(code)
                                               ? raw.glyphIndexesForString(QString::fromUcs4(&code, 1))
                                               : QVector<quint32>();
        quint32 index = glyph.size() == 1 ? glyph[0] : 0;
        // A glyph that draws nothing would hide the character: the box shows it.
        if (index != 0 && raw.boundingRect(index).isEmpty() && raw.advancesForGlyphIndexes(glyph).value(0).x() == 0)
            index = 0;
        shaped.glyphs.push_back(index);
        shaped.positions.push_back(QPointF(shaped.advance, 0));
        shaped.clusters.push_back(character.first);
        shaped.advance += raw.advancesForGlyphIndexes(QVector<quint32>{index}).value(0).x();
    }
    return shaped;
}

HostPdfShaper::Kept& HostPdfShaper::Keep(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text) {
    QPair<int, QString> key((((face * 2) + (unshaped ? 1 : 0)) * 2 + (rightToLeft ? 1 : 0)) * 2 + (hyphen ? 1 : 0),
                            text);
    const auto known = mShaped.find(key);
    if (known != mShaped.end())
        return known.value();
    HostPdfShapedRun shaped = Shape(face, unshaped, rightToLeft, hyphen, text);
    if (mShaped.size() >= cMostShaped || mShapedGlyphs + shaped.glyphs.size() > cMostShapedGlyphs) {
        mShaped.clear();
        mShapedGlyphs = 0;
    }
    // The key owns its characters: `text` may be a view into a paragraph that goes.
    key.second = QString(text.constData(), text.size());
    mShapedGlyphs += shaped.glyphs.size();
    return mShaped.insert(key, {shaped, QRectF(), false}).value();
}

HostPdfShapedRun HostPdfShaper::Shaped(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text) {
    return Keep(face, unshaped, rightToLeft, hyphen, text).shaped;
}

double HostPdfShaper::Advance(int face, bool unshaped, bool rightToLeft, bool hyphen, const QString& text) {
    // Measuring takes the advance alone, not a copy of the glyphs.
    return Keep(face, unshaped, rightToLeft, hyphen, text).shaped.advance;
}

QRectF HostPdfShaper::Ink(int index, bool unshaped, bool rightToLeft, bool hyphen, const QString& text) {
    Kept& kept = Keep(index, unshaped, rightToLeft, hyphen, text);
    if (kept.inked)
        return kept.ink;
    const Face& face = *mFaces[static_cast<std::size_t>(index)];
    const HostPdfShapedRun& shaped = kept.shaped;
    QRectF ink;
    for (int i = 0; i < shaped.glyphs.size() && i < shaped.positions.size(); ++i) {
        hb_glyph_extents_t extents;
        if (!hb_font_get_glyph_extents(face.font, shaped.glyphs[i], &extents)) {
            ink = QRectF(QPointF(-1e9, -1e9), QPointF(1e9, 1e9));
            break;
        }
        // HarfBuzz's heights go up from the baseline.
        ink |= QRectF(shaped.positions[i].x() + extents.x_bearing * face.scale,
                      shaped.positions[i].y() - extents.y_bearing * face.scale, extents.width * face.scale,
                      -extents.height * face.scale);
    }
    kept.ink = ink;
    kept.inked = true;
    return ink;
}
