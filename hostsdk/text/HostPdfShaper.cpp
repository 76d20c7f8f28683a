#include "hostsdk/text/HostPdfShaper.h"

#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "hostsdk/text/HostPdfFontChoice.h"
#include "hostsdk/text/HostPdfItemizer.h"

namespace {

// The most stretches, and glyphs, a shaper keeps: text that never comes again must not grow it
// without end.
constexpr int cMostShaped = 8192;
constexpr int cMostShapedGlyphs = 1 << 16;
constexpr char16_t cSoftHyphen = 0x00AD;
constexpr char16_t cHyphen = 0x2010;

// The tables HarfBuzz read, by face and tag, kept for the process: each shaper (one for each
// document) makes a HarfBuzz face of its own, which would copy the outlines and layout tables
// from Qt's face again. A face is told by its names and its header, which holds its checksum and
// dates; the tables are plain bytes, owing nothing to Qt's face once read.
struct Tables {
    std::mutex mutex;
    std::map<std::pair<QByteArray, hb_tag_t>, hb_blob_t*> read;
};

Tables& KeptTables() {
    // Never destroyed: blobs handed out may outlive any order of static destruction.
    static Tables* const fTables = new Tables;
    return *fTables;
}

// A table of the face for HarfBuzz, read from Qt's face, which knows the file and the index of
// the face in it.
hb_blob_t* Table(hb_face_t*, hb_tag_t tag, void* face) {
    if (tag == 0)
        return nullptr;
    const QRawFont& raw = *static_cast<const QRawFont*>(face);
    QByteArray identity = raw.familyName().toUtf8() + '\0' + raw.styleName().toUtf8() + '\0' + raw.fontTable("head");
    Tables& tables = KeptTables();
    const std::lock_guard<std::mutex> lock(tables.mutex);
    auto key = std::make_pair(std::move(identity), tag);
    const auto known = tables.read.find(key);
    if (known != tables.read.end())
        return hb_blob_reference(known->second);
    const char name[4] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                          static_cast<char>(tag)};
    auto* data = new QByteArray(raw.fontTable(name));
    hb_blob_t* blob = nullptr;
    if (data->isEmpty())
        delete data;
    else
        blob = hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY, data,
                              [](void* kept) { delete static_cast<QByteArray*>(kept); });
    tables.read.emplace(std::move(key), blob);
    return blob == nullptr ? nullptr : hb_blob_reference(blob);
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

    // A glyph's extents, false when it has none; each glyph's read once, since most come in many
    // stretches.
    bool Extents(hb_codepoint_t glyph, hb_glyph_extents_t& extents) const {
        auto known = extentsOf.find(glyph);
        if (known == extentsOf.end()) {
            hb_glyph_extents_t read{};
            const bool found = hb_font_get_glyph_extents(font, glyph, &read) != 0;
            known = extentsOf.emplace(glyph, std::make_pair(found, read)).first;
        }
        extents = known->second.second;
        return known->second.first;
    }

    QRawFont raw;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    mutable std::unordered_map<hb_codepoint_t, std::pair<bool, hb_glyph_extents_t>> extentsOf;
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

HostPdfShapedRun HostPdfShaper::Shape(const HostPdfStretch& stretch) const {
    const Face& face = *mFaces[static_cast<std::size_t>(stretch.face)];
    const int length = stretch.text.size() - stretch.before - stretch.after;
    if (stretch.unshaped)
        return ShapeApart(face, stretch.text.mid(stretch.before, length), stretch.rightToLeft);
    QString shown = stretch.text;
    const int last = stretch.before + length - 1;
    if (stretch.hyphen && length > 0 && shown[last] == QChar(cSoftHyphen))
        shown[last] = QChar(face.hyphen);
    hb_buffer_t* buffer = face.buffer;
    hb_buffer_clear_contents(buffer);
    // The characters around the stretch are its context: HarfBuzz joins its letters to them,
    // and gives them no glyphs. Clusters count from the start of `shown`.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(shown.utf16()), shown.size(),
                        static_cast<unsigned>(stretch.before), length);
    hb_buffer_set_direction(buffer, stretch.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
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
    const QString text = shown.mid(stretch.before, length);
    const std::size_t units = static_cast<std::size_t>(length);
    std::vector<bool> visible(units, false);
    for (const auto& character : Characters(text))
        visible[static_cast<std::size_t>(character.first)] = !HostPdfFontChoice::IsDefaultIgnorable(character.second);
    auto clusterOf = [&stretch](const hb_glyph_info_t& info) {
        return static_cast<long long>(info.cluster) - stretch.before;
    };
    std::vector<bool> starts(units, false);
    for (unsigned int i = 0; i < count; ++i) {
        const long long cluster = clusterOf(infos[i]);
        if (cluster >= 0 && static_cast<std::size_t>(cluster) < units)
            starts[static_cast<std::size_t>(cluster)] = true;
    }
    std::vector<bool> inks(units, false);
    bool ink = false;
    for (std::size_t i = units; i-- > 0;) {
        ink = ink || visible[i];
        if (starts[i]) {
            inks[i] = ink;
            ink = false;
        }
    }
    HostPdfShapedRun shaped(face.raw);
    shaped.glyphs.reserve(static_cast<int>(count));
    shaped.positions.reserve(static_cast<int>(count));
    shaped.clusters.reserve(static_cast<int>(count));
    double x = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const long long cluster = clusterOf(infos[i]);
        if (cluster < 0 || static_cast<std::size_t>(cluster) >= units || !inks[static_cast<std::size_t>(cluster)])
            continue;
        shaped.glyphs.push_back(infos[i].codepoint);
        shaped.positions.push_back(
                QPointF(x + positions[i].x_offset * face.scale, -positions[i].y_offset * face.scale));
        shaped.clusters.push_back(static_cast<int>(cluster));
        x += positions[i].x_advance * face.scale;
    }
    shaped.advance = x;
    return shaped;
}

HostPdfShapedRun HostPdfShaper::ShapeApart(const Face& face, const QString& text, bool rightToLeft) const {
    const QRawFont& raw = face.raw;
    HostPdfShapedRun shaped(raw);
    // Where each character's cell begins among the glyphs and from the run's start: a mark shares
    // the cell of the character before it, and one that takes no room is centred over that
    // character's glyph, as no font places it on a box or on a character of another font.
    struct Cell {
        int glyph = 0;
        double x = 0;
        double base = 0;
    };
    std::vector<Cell> cells;
    for (const auto& character : Characters(text)) {
        const bool mark = !cells.empty() && HostPdfItemizer::IsMark(character.second);
        if (!mark)
            cells.push_back({shaped.glyphs.size(), shaped.advance, 0});
        if (HostPdfFontChoice::DrawsNothing(character.second)) {
            shaped.advance += QChar::isSpace(static_cast<uint>(character.second)) ? face.space : 0;
            cells.back().base = shaped.advance - cells.back().x;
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
        const double advance = raw.advancesForGlyphIndexes(QVector<quint32>{index}).value(0).x();
        double x = shaped.advance;
        if (mark && advance == 0) {
            const QRectF ink = raw.boundingRect(index);
            x = cells.back().x + cells.back().base / 2 - ink.center().x();
        }
        shaped.glyphs.push_back(index);
        shaped.positions.push_back(QPointF(x, 0));
        shaped.clusters.push_back(character.first);
        shaped.advance += advance;
        if (!mark)
            cells.back().base = advance;
    }
    if (!rightToLeft || cells.size() < 2)
        return shaped;
    // Right to left: the cells from the run's right end leftwards, glyphs still in visual order.
    HostPdfShapedRun reversed(raw, shaped.advance);
    for (std::size_t i = cells.size(); i-- > 0;) {
        const int end = i + 1 < cells.size() ? cells[i + 1].glyph : shaped.glyphs.size();
        const double right = i + 1 < cells.size() ? cells[i + 1].x : shaped.advance;
        const double shift = shaped.advance - right - cells[i].x;
        for (int glyph = cells[i].glyph; glyph < end; ++glyph) {
            reversed.glyphs.push_back(shaped.glyphs[glyph]);
            reversed.positions.push_back(shaped.positions[glyph] + QPointF(shift, 0));
            reversed.clusters.push_back(shaped.clusters[glyph]);
        }
    }
    return reversed;
}

HostPdfShaper::Kept& HostPdfShaper::Keep(const HostPdfStretch& stretch) {
    // The context changes no shape of a run set a character at a time.
    const bool context = !stretch.unshaped;
    const int before = context ? stretch.before : 0;
    const int after = context ? stretch.after : 0;
    const int flags = ((stretch.unshaped ? 1 : 0) * 2 + (stretch.rightToLeft ? 1 : 0)) * 2 + (stretch.hyphen ? 1 : 0);
    // Each side's context is at most cContext characters, of two units each.
    constexpr int cSide = 2 * cContext + 1;
    QPair<int, QString> key(((stretch.face * 8 + flags) * cSide + before) * cSide + after,
                            context ? stretch.text
                                    : QString::fromRawData(stretch.text.constData() + stretch.before,
                                                           stretch.text.size() - stretch.before - stretch.after));
    const auto known = mShaped.find(key);
    if (known != mShaped.end())
        return known.value();
    HostPdfShapedRun shaped = Shape(stretch);
    if (mShaped.size() >= cMostShaped || mShapedGlyphs + shaped.glyphs.size() > cMostShapedGlyphs) {
        mShaped.clear();
        mShapedGlyphs = 0;
    }
    // The key owns its characters: the text may be a view into a paragraph that goes.
    key.second = QString(key.second.constData(), key.second.size());
    mShapedGlyphs += shaped.glyphs.size();
    return mShaped.insert(key, {shaped, QRectF(), false}).value();
}

double HostPdfShaper::Advance(const HostPdfStretch& stretch) {
    // Measuring takes the advance alone, not a copy of the glyphs.
    return Keep(stretch).shaped.advance;
}

HostPdfShapedRun HostPdfShaper::Shaped(const HostPdfStretch& stretch, QRectF& ink) {
    Kept& kept = Keep(stretch);
    if (!kept.inked) {
        kept.ink = InkOf(*mFaces[static_cast<std::size_t>(stretch.face)], kept.shaped);
        kept.inked = true;
    }
    ink = kept.ink;
    return kept.shaped;
}

QRectF HostPdfShaper::InkOf(const Face& face, const HostPdfShapedRun& shaped) {
    QRectF ink;
    for (int i = 0; i < shaped.glyphs.size() && i < shaped.positions.size(); ++i) {
        hb_glyph_extents_t extents;
        if (!face.Extents(shaped.glyphs[i], extents))
            return QRectF(QPointF(-1e9, -1e9), QPointF(1e9, 1e9));
        // HarfBuzz's heights go up from the baseline.
        ink |= QRectF(shaped.positions[i].x() + extents.x_bearing * face.scale,
                      shaped.positions[i].y() - extents.y_bearing * face.scale, extents.width * face.scale,
                      -extents.height * face.scale);
    }
    return ink;
}
