/*
 * Saves and loads player settings as attributes of one child element of the node. saveXml and
 * loadKind handle that element, and the writePlayerArgs and readPlayerArgs of a kind call their
 * base's version and add their own attributes. Kinds with many fields list them once in visitArgs,
 * which runs with a writer or a reader, so both directions share the same names. Reading order
 * matters where one setting limits another, as the theta limits do for theta.
 */
#include <string>
#include <vector>

#include "platform/engine/Players.h"
#include "platform/engine/detail/XmlArgs.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

namespace {

// Player settings are attributes of one "player" element of the node.
constexpr const char* PLAYER_ELEMENT = "player";

}  // namespace

int Player::saveXml(const Ptr<Xml>& xml) const {
    // The node's own data is written first; if that fails, no player element is added.
    if (!Node::saveXml(xml)) return 0;
    writePlayerArgs(*xml->addChild(PLAYER_ELEMENT));
    return 1;
}

bool Player::loadKind(const Xml& xml) {
    const int found = xml.findChild(PLAYER_ELEMENT);
    // A node without the element keeps its current settings. Bad settings do not fail the load, as
    // the result comes from Node::loadKind alone.
    if (found >= 0) readPlayerArgs(*xml.getChild(found));
    return Node::loadKind(xml);
}

void Player::writePlayerArgs(Xml& player) const {
    detail::writeNumberArg(player, "fov", fov_);
    detail::writeNumberArg(player, "znear", znear_);
    detail::writeNumberArg(player, "zfar", zfar_);
    // An empty list is left out, and on reading a missing attribute leaves the current list alone.
    if (!postMaterials_.empty()) player.setArg("post_materials", postMaterials_.c_str());
}

void Player::readPlayerArgs(const Xml& player) {
    detail::readNumberArg(player, "fov", fov_);
    detail::readNumberArg(player, "znear", znear_);
    detail::readNumberArg(player, "zfar", zfar_);
    if (player.isArg("post_materials")) postMaterials_ = player.getArg("post_materials");
}

namespace detail {

void AnglePlayer::writePlayerArgs(Xml& player) const {
    Player::writePlayerArgs(player);
    detail::writeNumberArg(player, "phi", phi_);
    detail::writeNumberArg(player, "theta", theta_);
}

void AnglePlayer::readPlayerArgs(const Xml& player) {
    Player::readPlayerArgs(player);
    float phi = phi_, theta = theta_;
    detail::readNumberArg(player, "phi", phi);
    detail::readNumberArg(player, "theta", theta);
    // Phi must be stored before setThetaAngle, which clamps the loaded theta to the current limits
    // and then rebuilds the transform from both angles.
    phi_ = phi;
    setThetaAngle(theta);
}

}  // namespace detail

// Self is const when writing and mutable when reading, so one list serves both. The strings are
// the file format: renaming one makes existing files lose that setting.
template <class Self, class Args>
void PlayerSpectator::visitArgs(Self& self, const Args& args) {
    args.flag("controlled", self.controlled_);
    args.number("min_velocity", self.minVelocity_);
    args.number("max_velocity", self.maxVelocity_);
    args.flag("collision", self.collision_);
    args.number("collision_radius", self.collisionRadius_);
}

void PlayerSpectator::writePlayerArgs(Xml& player) const {
    AnglePlayer::writePlayerArgs(player);
    visitArgs(*this, detail::ArgWriter{player});
}

void PlayerSpectator::readPlayerArgs(const Xml& player) {
    visitArgs(*this, detail::ArgReader{player});
    AnglePlayer::readPlayerArgs(player);
}

template <class Self, class Args>
void PlayerPersecutor::visitArgs(Self& self, const Args& args) {
    args.flag("fixed", self.fixed_);
    args.flag("collision", self.collision_);
    args.number("collision_radius", self.collisionRadius_);
    args.number("min_distance", self.minDistance_);
    args.number("max_distance", self.maxDistance_);
    args.number("distance", self.distance_);
    args.number("min_theta", self.minTheta_);
    args.number("max_theta", self.maxTheta_);
}

void PlayerPersecutor::writePlayerArgs(Xml& player) const {
    // The target is stored by node ID, and a player without one gets no attribute.
    if (const Ptr<Node> target = getTarget()) player.setArg("target", std::to_string(target->getID()).c_str());
    player.setArg("anchor", detail::formatNumbers({anchor_.x, anchor_.y, anchor_.z}).c_str());
    visitArgs(*this, detail::ArgWriter{player});
    AnglePlayer::writePlayerArgs(player);
}

void PlayerPersecutor::readPlayerArgs(const Xml& player) {
    if (player.isArg("target")) {
        long long id = 0;
        // The upper bound is the largest 32-bit int, so the narrowing below cannot overflow. A
        // malformed or out-of-range ID is logged and the earlier target stays.
        if (detail::parseInt(player.getArg("target"), id) && id >= 1 && id <= 0x7fffffff) {
            // The old handle is dropped along with the old ID, so the two cannot name different
            // nodes.
            target_ = {};
            targetId_ = int(id);
        } else {
            Log::warning("Node file: bad player target \"%s\"", player.getArg("target"));
        }
    }
    if (player.isArg("anchor")) {
        std::vector<float> anchor;
        std::string reason;
        // Exactly three numbers replace the anchor; otherwise the previous one is kept and the
        // reason logged.
        if (detail::parseFloatNumbers(player.getArg("anchor"), 3, anchor, reason))
            anchor_ = Math::vec3(anchor[0], anchor[1], anchor[2]);
        else
            Log::warning("Node file: bad player anchor \"%s\": %s", player.getArg("anchor"), reason.c_str());
    }
    // The theta limits must be read before the base reads theta. With old limits up to 60 and a
    // file giving max_theta 80 and theta 75, the other order would cut theta to 60.
    visitArgs(*this, detail::ArgReader{player});
    AnglePlayer::readPlayerArgs(player);
}

template <class Self, class Args>
void PlayerActor::visitArgs(Self& self, const Args& args) {
    args.flag("collision", self.collision_);
    args.number("collision_radius", self.collisionRadius_);
    args.number("collision_height", self.collisionHeight_);
    args.number("min_velocity", self.minVelocity_);
    args.number("max_velocity", self.maxVelocity_);
    args.number("turning", self.turning_);
    args.number("damping", self.damping_);
}

void PlayerActor::writePlayerArgs(Xml& player) const {
    AnglePlayer::writePlayerArgs(player);
    visitArgs(*this, detail::ArgWriter{player});
    detail::writeSwitchArg(player, "body", body_->isEnabled());
}

void PlayerActor::readPlayerArgs(const Xml& player) {
    AnglePlayer::readPlayerArgs(player);
    visitArgs(*this, detail::ArgReader{player});
    // Starts from the body's present state, which is thus the value set again when nothing is
    // read.
    bool body = body_->isEnabled();
    detail::readSwitchArg(player, "body", body);
    body_->setEnabled(body);
}

}  // namespace Unigine
