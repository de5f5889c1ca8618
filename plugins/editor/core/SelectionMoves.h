#pragma once

namespace Terrix {

class CInfoCardController;

// The moves of the chosen component that the tool bar offers. The card tells
// a BIM-mode component or a VXM project it shows; without one the scene
// selection counts when it is one component.

// Flies to the card's BIM-mode component, else to the card's VXM project's
// centre, else to the one selected component.
void FlyToSelection(const CInfoCardController* card);
// Moves it one box diagonal ahead of the camera: in the BIM mode the VXM
// project last chosen in the VXM tree, in the scene mode the card's BIM-mode
// component (without one, the selection through "REPOSITION").
void BringSelectionAhead(const CInfoCardController* card, bool bimMode);
// Sets the card's BIM-mode component, else the one selected component with
// its subtree, down on what lies below its box; nothing when nothing lies there.
void LandSelection(const CInfoCardController* card);

}  // namespace Terrix
