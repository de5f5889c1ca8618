// Camera flights, jumps and box framing of the player controller.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/engine/interaction/controller/CZKUNPlayerController.h"
#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Gui.h"

namespace ZKSmartUnigine {

using Unigine::Ptr;
using Unigine::Math::dvec3;

namespace {

// With the default switch height of 2400 a camera counts as high from 3600 m, while the overview
// point lies at 2880 m, so the approach to it already ends under heading and pitch control.
constexpr double kHighFactor = 1.5;
constexpr double kOverviewFactor = 1.2;
constexpr float kLowToLow = 4.0f, kLowToHigh = 10.0f, kHighToHigh = 2.0f;
constexpr float kToHome = 2.0f, kHomeToAbove = 5.0f, kDescent = 8.0f;
// Taken off the descent's clock: 0.6 of 8 s is t = 0.075, so the descent begins about 1.6 percent
// along its path and lasts 7.4 s.
constexpr float kDescentHeadStart = 0.6f;
constexpr double kDegree = 0.017453292;

Ptr<Unigine::PlayerSpectator> CurrentSpectator() {
    return Unigine::PlayerSpectator::cast(GetCurrentPlayer());
}

double Smoothstep(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// tan of half the view angle, 0 when the angle gives no finite framing distance.
double HalfAngleTangent(double angle) {
    return angle > 0.0 && angle < M_PI ? std::tan(angle / 2.0) : 0.0;
}

}  // namespace

bool CZKUNPlayerController::IsHigh(double height) const {
    return std::fabs(height) >= kHighFactor * m_globeSwitchHeight;
}

// States 0, 2 and 4 start a segment, 1, 3 and 5 play it, and 6 means no flight. Only a flight from
// high to low begins at 0; the others start their one segment here and enter at 5.
void CZKUNPlayerController::FlyToPosition(const CZKIMPosition& localOrigin, const dvec3& destination, float heading,
                                          float pitch, const std::wstring& projection) {
    if (m_mode != 0 && m_mode != 1) return;
    const Ptr<Unigine::PlayerSpectator> spectator = CurrentSpectator();
    if (!spectator || !m_earth) return;
    m_flightDestination = destination;
    m_destinationHeading = heading;
    m_destinationPitch = pitch;
    m_earth->SetLocalProj(localOrigin, projection);
    const bool fromHigh = IsHigh(m_earth->CvtWorldToGeo(spectator->getWorldPosition()).z);
    const bool toHigh = IsHigh(destination.z);
    if (fromHigh && !toHigh) {
        m_flightState = 0;
        return;
    }
    StartFlightSegment(destination, heading, pitch, fromHigh ? kHighToHigh : toHigh ? kLowToHigh : kLowToLow);
    m_flightState = 5;
}

// Takes the camera as it stands now for the segment's start, so each stage continues from where
// the previous one ended. Needs a current spectator and an earth, which both callers have checked.
void CZKUNPlayerController::StartFlightSegment(const dvec3& to, float heading, float pitch, float duration) {
    const Ptr<Unigine::PlayerSpectator> spectator = CurrentSpectator();
    m_segmentDuration = duration;
    m_segmentStartTime = Unigine::Game::get()->getTime();
    m_segmentFrom = m_earth->CvtWorldToGeo(spectator->getWorldPosition());
    m_segmentTo = to;
    // Drops full turns but keeps the sign: 725 becomes 5, -370 becomes -10.
    m_segmentHeadingFrom = std::fmod(spectator->getPhiAngle(), 360.0f);
    m_segmentPitchFrom = spectator->getThetaAngle();
    m_segmentHeadingTo = heading;
    m_segmentPitchTo = pitch;
}

// Either starts a segment, leaving the camera still for that frame, or moves along the running
// one. Call it only while a flight runs, because state 6 would reach the default branch too.
void CZKUNPlayerController::UpdateFlight() {
    const Ptr<Unigine::PlayerSpectator> spectator = CurrentSpectator();
    // The player changed under the flight (no spectator to fly): the flight ends.
    if (!spectator || !m_earth) {
        m_flightState = kNoFlight;
        return;
    }
    switch (m_flightState) {
        case 0:
            StartFlightSegment(m_homePosition, m_homeHeading, m_homePitch, kToHome);
            m_flightState = 1;
            return;
        case 2:
            StartFlightSegment(dvec3(m_flightDestination.x, m_flightDestination.y, kOverviewFactor * m_globeSwitchHeight),
                               m_homeHeading, m_homePitch, kHomeToAbove);
            m_flightState = 3;
            return;
        case 4:
            StartFlightSegment(m_flightDestination, m_destinationHeading, m_destinationPitch, kDescent);
            m_segmentStartTime -= kDescentHeadStart;
            m_flightState = 5;
            return;
        default: InterpolateFlight(*spectator);
    }
}

void CZKUNPlayerController::InterpolateFlight(Unigine::PlayerSpectator& spectator) {
    const float now = Unigine::Game::get()->getTime();
    const double elapsed = double(now) - double(m_segmentStartTime);
    // The clock is a float: a segment is done once its end is within two of
    // the clock's steps, so with a fixed frame time it ends on the frame that
    // reaches its end, not one later.
    const double resolution = 2.0 * (double(std::nextafter(now, HUGE_VALF)) - double(now));
    // The negated comparison also ends the segment on a NaN time. With the clock near 100 s the
    // margin is about 1.5e-5 s.
    const bool segmentDone = !(elapsed < double(m_segmentDuration) - resolution);
    const double t = elapsed / m_segmentDuration;
    // Turns 1, 3 and 5 into 2, 4 and 6: the next starting state, or the end of the flight, which
    // the last test below sees in this same call.
    if (segmentDone) ++m_flightState;
    // The easing turns t = 0.25 into 0.156 and leaves 0.5 as it is; a clock behind the start time
    // is held at the start.
    const double s = segmentDone ? 1.0 : Smoothstep(std::max(t, 0.0));
    // The end of a segment is its target exactly, not a sum that may miss it by a rounding.
    const dvec3 geo = segmentDone ? m_segmentTo : m_segmentFrom + (m_segmentTo - m_segmentFrom) * s;
    const float heading = segmentDone ? m_segmentHeadingTo
                                      : float(m_segmentHeadingFrom + (m_segmentHeadingTo - m_segmentHeadingFrom) * s);
    const float pitch =
        segmentDone ? m_segmentPitchTo : float(m_segmentPitchFrom + (m_segmentPitchTo - m_segmentPitchFrom) * s);
    const dvec3 world = m_earth->CvtGeoToWorld(geo);
    spectator.setWorldPosition(world);
    // Above the limit the camera looks towards the world origin, and the interpolated heading and
    // pitch go unused.
    if (std::fabs(geo.z) > kHighFactor * m_globeSwitchHeight) {
        spectator.setViewDirection(Unigine::Math::vec3(-Unigine::Math::normalize(world)));
    } else {
        spectator.setPhiAngle(heading);
        spectator.setThetaAngle(pitch);
        spectator.setWorldPosition(world);
    }
    // The new target is picked only after the camera has taken its final place, since the pick
    // depends on the view.
    if (m_flightState == kNoFlight) {
        const Ptr<Unigine::Gui> gui = Unigine::Gui::get();
        m_player->SetCameraTarget(PickPivot(gui->getWidth() / 2, gui->getHeight() / 2));
    }
}

// Not tied to a mode, but needs a current spectator. Unlike a flight, it makes the camera's own
// position the target.
void CZKUNPlayerController::JumpToPosition(const CZKIMPosition& localOrigin, const dvec3& destination, float heading,
                                           float pitch, const std::wstring& projection) {
    const Ptr<Unigine::PlayerSpectator> spectator = CurrentSpectator();
    if (!spectator || !m_earth) return;
    m_earth->SetLocalProj(localOrigin, projection);
    spectator->setWorldPosition(m_earth->CvtGeoToWorld(destination));
    m_earth->UpdateCamera();
    spectator->setPhiAngle(heading);
    spectator->setThetaAngle(pitch);
    m_player->SetCameraTarget(spectator->getWorldPosition());
}

void CZKUNPlayerController::FlyToBox(const Unigine::Math::WorldBoundBox& box, int x, int y, float factor) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return;
    const dvec3 d(player->getViewDirection()), r(player->getRight());
    const Ptr<Unigine::Gui> gui = Unigine::Gui::get();
    const double aspect = gui->getHeight() > 0 ? double(gui->getWidth()) / double(gui->getHeight()) : 0.0;
    const double tanV = HalfAngleTangent(player->getFov() * kDegree);
    const double tanH = HalfAngleTangent(player->getFov() * aspect * kDegree);
    if (tanV <= 0.0 || tanH <= 0.0) return;

    const dvec3 c = (box.minimum + box.maximum) / 2.0;
    const dvec3 u = Unigine::Math::normalize(Unigine::Math::cross(d, r));
    double er = -std::numeric_limits<double>::max(), eu = er;
    // The bits of the index choose the maximum on x, y and z: corner 5 is maximum x, minimum y,
    // maximum z.
    for (int corner = 0; corner < 8; ++corner) {
        const dvec3 p((corner & 1) ? box.maximum.x : box.minimum.x, (corner & 2) ? box.maximum.y : box.minimum.y,
                      (corner & 4) ? box.maximum.z : box.minimum.z);
        er = std::max(er, Unigine::Math::dot(p - c, r));
        eu = std::max(eu, Unigine::Math::dot(p - c, u));
    }
    // The tighter direction decides. Half extents of 2 across and 1 up, at 60 degrees and 16:9,
    // need 1.49 and 1.73, so the camera stands 1.73 from the centre.
    const double distance = std::max(er / tanH, eu / tanV);
    player->setWorldPosition(c - d * (distance * factor));
    dvec3 under;
    // Needs the camera already backed off. Moving it by c - under carries the point seen at the
    // pixel onto the centre; without a plane point the box stays in mid-view.
    if (GetPlanePointByScreen(x, y, c, under)) player->setWorldPosition(player->getWorldPosition() + (c - under));
}

}  // namespace ZKSmartUnigine
