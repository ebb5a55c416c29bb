#include "shell/qt/factstooltip.h"

#include "shell/qt/qtext.h"

namespace tolvane {
namespace {

QString escaped(std::string_view text) {
    return fromUtf8(text).toHtmlEscaped();
}

QString colourName(const std::array<uint8_t, 3>& rgb) {
    return QStringLiteral("#%1%2%3")
        .arg(rgb[0], 2, 16, QLatin1Char('0'))
        .arg(rgb[1], 2, 16, QLatin1Char('0'))
        .arg(rgb[2], 2, 16, QLatin1Char('0'));
}

} // namespace

QString factsToolTip(std::span<const ShownFact> facts, std::span<const ShownForce> forces) {
    if (facts.empty() && forces.empty()) {
        return {};
    }
    QString html = QStringLiteral("<html><body>");
    if (!facts.empty()) {
        html += QStringLiteral("<p style=\"white-space:pre\">");
        for (size_t i = 0; i < facts.size(); ++i) {
            html += (i == 0 ? QString() : QStringLiteral("<br>")) + escaped(facts[i].label) +
                    escaped(facts[i].value);
        }
        html += QStringLiteral("</p>");
    }
    if (!forces.empty()) {
        html += QStringLiteral("<table cellspacing=\"1\" cellpadding=\"2\">");
        for (const ShownForce& force : forces) {
            html += QStringLiteral("<tr><td colspan=\"4\"><b>%1</b></td></tr>")
                        .arg(escaped(force.name));
            for (const ShownSlot& slot : force.playerSlots) {
                html += QStringLiteral("<tr><td bgcolor=\"%1\" width=\"14\">&nbsp;</td>"
                                       "<td>%2</td><td>%3</td><td>%4</td></tr>")
                            .arg(colourName(slot.colour), escaped(slot.name),
                                 escaped(slot.controller), escaped(slot.race));
            }
        }
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace tolvane
