/*
 * Checks how chart labels are taken out of SVG text, placed and drawn apart from the shapes. The
 * collector follows nested group transforms and yields one label for each text that has content,
 * while the overlay functions settle size, colour and measurements. The cache joins both halves:
 * it keeps the labels next to a shapes drawing from which the texts and outside image links were
 * removed. Malformed input runs through the cases, since labels read before an error are still
 * kept.
 */
#include "charts/ChartHexColor.h"
#include "charts/ChartLabel.h"
#include "charts/views/ChartLabelsOverlay.h"
#include "charts/views/ChartSVGCache.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keldra {
namespace {

QPointF mapped(const QTransform& transform, QPointF point)
{
    return transform.map(point);
}

// The tolerance absorbs the rounding that rotations bring into the coordinates.
void expectNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

TEST(ChartLabelTest, ReadsTransformsInSVGOrder)
{
    // The rightmost operation applies first: for the second row rotate(-90) takes (1, 2) to (2,
    // -1), and the translation then gives (12, 19). Arguments that are not finite numbers are
    // dropped and the rest move up, so "translate(x, 3)" shifts x by 3. The centre given to a
    // rotate is not applied, and matrix and skewX leave the point alone.
    const struct {
        const char* attribute;
        QPointF expected; // of the point (1, 2)
    } cases[] = {
        {"translate(5)", {6, 2}},
        {"translate(10, 20) rotate(-90)", {12, 19}},
        {"scale(2)", {2, 4}},
        {"scale()", {1, 2}},
        {"scale(2 3)", {2, 6}},
        {"rotate(90, 10, 10)", {-2, 1}},
        {"matrix(2 0 0 2 5 5) skewX(30)", {1, 2}},
        {"translate(x, 3)", {4, 2}},
        {"translate(inf, 3)", {4, 2}},
    };
    for (const auto& row : cases)
        expectNear(mapped(parseSVGTransform(QString::fromLatin1(row.attribute)), {1, 2}), row.expected, row.attribute);
    EXPECT_TRUE(parseSVGTransform(std::nullopt).isIdentity());
}

TEST(ChartLabelTest, CollectsLabelsThroughNestedGroups)
{
    // Six text elements give four labels, because the blank one and the self-closed one are
    // skipped.
    const auto labels = ChartLabel::collect(QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" transform="translate(500, 500)">
      <g transform="translate(100, 50)">
        <g transform="scale(2)"><text transform="translate(1 1)" x="9" y="9">a</text></g>
        <text transform="rotate(-90)" font-size="12px" font-weight="600" text-anchor="middle" fill="#2F5D50" opacity="0.5">
          Sales <tspan>total</tspan>
        </text>
        <a transform="translate(7 7)"><text>link</text></a>
        <text>   </text>
        <text/>
      </g>
      <text font-size="12pt" font-weight="500" text-anchor="end" opacity="x">last</text>
    </svg>)svg"));
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].text, "a");
    // The origin goes through translate(1 1), scale(2) and translate(100, 50), giving (1, 1), (2,
    // 2) and (102, 52). The x and y attributes do not move it.
    expectNear(labels[0].point, {102, 52}, "scaled group");
    // Text inside the tspan belongs to the label, and the line breaks and indentation around it
    // are trimmed.
    EXPECT_EQ(labels[1].text, "Sales total");
    expectNear(labels[1].point, {100, 50}, "rotated text");
    // The angle is kept in radians, from the -90 degrees in the attribute.
    EXPECT_NEAR(labels[1].angle, -M_PI / 2, 1e-12);
    EXPECT_EQ(labels[1].fontSize, 12);
    EXPECT_TRUE(labels[1].bold);
    EXPECT_EQ(labels[1].anchor, ChartLabel::Anchor::middle);
    EXPECT_EQ(labels[1].color, "#2F5D50");
    EXPECT_EQ(labels[1].opacity, 0.5);
    EXPECT_EQ(labels[2].text, "link");
    expectNear(labels[2].point, {100, 50}, "a link's transform does not count");
    // The root's transform does not count.
    EXPECT_EQ(labels[3].text, "last");
    expectNear(labels[3].point, {0, 0}, "after the groups closed");
    // A size in "pt" is not read, so the default of 11 applies, whereas "12px" above gives 12.
    // Likewise weight 500 is not bold while 600 is, and an unreadable opacity becomes 1.
    EXPECT_EQ(labels[3].fontSize, 11);
    EXPECT_FALSE(labels[3].bold);
    EXPECT_EQ(labels[3].anchor, ChartLabel::Anchor::end);
    EXPECT_EQ(labels[3].color, "#000000");
    EXPECT_EQ(labels[3].opacity, 1);
}

TEST(ChartLabelTest, AClosingGroupNeverRemovesTheBase)
{
    ChartLabel::Collector collector;
    collector.startElement(QStringLiteral("g"), {{QStringLiteral("transform"), QStringLiteral("translate(3 4)")}});
    // One group was opened and three are closed. The first close removes its translation and the
    // surplus ones must leave the base transform in place, so the label lands at the origin.
    for (int i = 0; i < 3; ++i)
        collector.endElement(QStringLiteral("g"));
    collector.startElement(QStringLiteral("text"), {});
    collector.characters(QStringLiteral("x"));
    collector.endElement(QStringLiteral("text"));
    ASSERT_EQ(collector.labels.size(), 1u);
    EXPECT_EQ(collector.labels[0].point, QPointF(0, 0));
}

TEST(ChartLabelTest, KeepsTheLabelsBeforeASyntaxError)
{
    // The parser stops at the mismatched closing svg tag. The second text is still open then and
    // gives no label, and the third is never reached.
    const auto labels = ChartLabel::collect(QStringLiteral("<svg><text>one</text><text>two</svg><text>three</text>"));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "one");
}

TEST(ChartLabelTest, DrawsLabelsAtAReadableSizeAndColour)
{
    // Sizes are raised to at least 12, and a scale below 1 does not shrink them: 20 at 0.8 stays
    // 20 instead of becoming 16. A larger scale does count, so 10 at 1.5 gives 15.
    EXPECT_EQ(ChartLabelsOverlay::drawnSize(8, 0.5), 12);
    EXPECT_EQ(ChartLabelsOverlay::drawnSize(10, 1.5), 15);
    EXPECT_EQ(ChartLabelsOverlay::drawnSize(20, 0.8), 20);
    // Eight digits keep only the low six, so the leading FF is dropped. A plus sign is accepted,
    // while a bare hash, a number too long to hold and colour names all become black.
    const struct {
        const char* written;
        QRgb rgb;
    } colours[] = {{"#1d4ed8", 0x1D4ED8}, {"none", 0}, {"currentColor", 0}, {"#FF112233", 0x112233},
                   {"#+0a0b0c", 0x0A0B0C}, {"#", 0}, {"#12345678901234567890", 0}};
    for (const auto& row : colours) {
        ChartLabel label;
        label.color = QString::fromLatin1(row.written);
        label.opacity = 0.5;
        const QColor colour = ChartLabelsOverlay::labelColor(label);
        // rgb() sets the top byte to opaque, so it is masked off before comparing.
        EXPECT_EQ(colour.rgb() & 0xFFFFFF, row.rgb) << row.written;
        EXPECT_NEAR(colour.alphaF(), 0.5, 0.01) << row.written;
    }
    EXPECT_FALSE(chartHexColor(QStringLiteral("#-1")));
    const auto bold = ChartLabelsOverlay::measureChartLabel(QStringLiteral("Quarterly"), true, 14);
    const auto regular = ChartLabelsOverlay::measureChartLabel(QStringLiteral("Quarterly"), false, 14);
    EXPECT_GT(regular.width, 0);
    EXPECT_GT(regular.ascent, 0);
    // Equal widths are allowed, as the font in use may have no wider bold face.
    EXPECT_GE(bold.width, regular.width);
}

TEST(ChartLabelTest, TheCacheParsesEachTextOnceAndDrawsNoTexts)
{
    const QString svg = QStringLiteral(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="10" height="10"/><text x="1">Axis</text></svg>)svg");
    // The counter is shared by all users of the cache, so only its increase can be checked.
    const int before = ChartSVGCache::parseCount();
    const auto first = ChartSVGCache::parsed(svg);
    const auto second = ChartSVGCache::parsed(QString(svg)); // an equal text, not the same one
    EXPECT_EQ(ChartSVGCache::parseCount(), before + 1);
    // Comparing the pointers shows that the second call returned the same entry.
    EXPECT_EQ(first, second);
    ASSERT_TRUE(first->shapes);
    ASSERT_EQ(first->labels.size(), 1u);
    EXPECT_EQ(first->labels[0].text, "Axis");

    const auto broken = ChartSVGCache::parsed(QStringLiteral("<svg><text>kept</text><rect"));
    EXPECT_FALSE(broken->shapes);
    ASSERT_EQ(broken->labels.size(), 1u);
    // A text whose shapes could not be read is cached too, so asking for it again adds no parse.
    ChartSVGCache::parsed(QStringLiteral("<svg><text>kept</text><rect"));
    EXPECT_EQ(ChartSVGCache::parseCount(), before + 2);
}

TEST(ChartLabelTest, TakesTextsAndForeignImageLinksOutOfTheShapes)
{
    // A self-closed text stays and must not swallow the rect up to the next closing tag. Links are
    // matched in either case and with a prefix, but data-href is left alone and so are data:
    // images, even after a leading blank. A quoted ">" does not end the tag. A DOCTYPE with its
    // own entity declarations is removed whole, so no image can enter through an entity, while one
    // without them stays.
    const struct {
        const char* svg;
        const char* shapes;
    } cases[] = {
        {"<svg><text a='1'>x</text><rect/><text>y\n</text></svg>", "<svg><rect/></svg>"},
        {"<svg><text/><rect/><text>y</text></svg>", "<svg><text/><rect/></svg>"},
        {"<svg><textPath>p</textPath></svg>", "<svg><textPath>p</textPath></svg>"},
        {"<image xlink:href=\"/etc/hosts.png\" width='2'/>", "<image  width='2'/>"},
        {"<svg:image HREF='file:///x.png'/><image href=\" data:image/png;base64,AA\"/>",
            "<svg:image /><image href=\" data:image/png;base64,AA\"/>"},
        {"<image title=\"a>b\" href='x.png'/>", "<image title=\"a>b\" />"},
        {"<image data-href='kept' href='gone'/>", "<image data-href='kept' />"},
        {"<!DOCTYPE svg [<!ENTITY e \"<image href='/x.png'/>\">]><svg>&e;</svg>", "<svg>&e;</svg>"},
        {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\"><svg/>",
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\"><svg/>"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ChartSVGCache::drawableShapes(QString::fromLatin1(row.svg)), QString::fromLatin1(row.shapes)) << row.svg;
    }
}

} // namespace
} // namespace keldra
