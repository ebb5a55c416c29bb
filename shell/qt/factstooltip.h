#pragma once

#include "presentation/lobby_view.h"
#include "presentation/summary_texts.h"

#include <QString>
#include <span>

namespace tolvane {

// The facts line's tooltip, as rich text: each fact on a line of its own, then each force of the
// lobby under its name, one row a slot: a swatch of the player's colour, the slot's name, who
// plays it and the race. Every text is escaped. Empty when both are empty.
QString factsToolTip(std::span<const ShownFact> facts, std::span<const ShownForce> forces);

} // namespace tolvane
