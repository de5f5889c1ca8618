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
    if (!Node::saveXml(xml)) return 0;
    writePlayerArgs(*xml->addChild(PLAYER_ELEMENT));
    return 1;
}

bool Player::loadKind(const Xml& xml) {
    const int found = xml.findChild(PLAYER_ELEMENT);
    if (found >= 0) readPlayerArgs(*xml.getChild(found));
    return Node::loadKind(xml);
}

void Player::writePlayerArgs(Xml& player) const {
    detail::writeNumberArg(player, "fov", fov_);
    detail::writeNumberArg(player, "znear", znear_);
    detail::writeNumberArg(player, "zfar", zfar_);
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
    phi_ = phi;
    setThetaAngle(theta);
}

}  // namespace detail

void PlayerSpectator::writePlayerArgs(Xml& player) const {
    AnglePlayer::writePlayerArgs(player);
    detail::writeSwitchArg(player, "controlled", controlled_);
    detail::writeNumberArg(player, "min_velocity", minVelocity_);
    detail::writeNumberArg(player, "max_velocity", maxVelocity_);
    detail::writeSwitchArg(player, "collision", collision_);
    detail::writeNumberArg(player, "collision_radius", collisionRadius_);
}

void PlayerSpectator::readPlayerArgs(const Xml& player) {
    detail::readSwitchArg(player, "controlled", controlled_);
    detail::readNumberArg(player, "min_velocity", minVelocity_);
    detail::readNumberArg(player, "max_velocity", maxVelocity_);
    detail::readSwitchArg(player, "collision", collision_);
    detail::readNumberArg(player, "collision_radius", collisionRadius_);
    AnglePlayer::readPlayerArgs(player);
}

void PlayerPersecutor::writePlayerArgs(Xml& player) const {
    if (const Ptr<Node> target = getTarget()) player.setArg("target", std::to_string(target->getID()).c_str());
    player.setArg("anchor", detail::formatNumbers({anchor_.x, anchor_.y, anchor_.z}).c_str());
    detail::writeSwitchArg(player, "fixed", fixed_);
    detail::writeSwitchArg(player, "collision", collision_);
    detail::writeNumberArg(player, "collision_radius", collisionRadius_);
    detail::writeNumberArg(player, "min_distance", minDistance_);
    detail::writeNumberArg(player, "max_distance", maxDistance_);
    detail::writeNumberArg(player, "distance", distance_);
    detail::writeNumberArg(player, "min_theta", minTheta_);
    detail::writeNumberArg(player, "max_theta", maxTheta_);
    AnglePlayer::writePlayerArgs(player);
}

void PlayerPersecutor::readPlayerArgs(const Xml& player) {
    if (player.isArg("target")) {
        long long id = 0;
        if (detail::parseInt(player.getArg("target"), id) && id >= 1 && id <= 0x7fffffff) {
            target_ = {};
            targetId_ = int(id);
        } else {
            Log::warning("Node file: bad player target \"%s\"", player.getArg("target"));
        }
    }
    if (player.isArg("anchor")) {
        std::vector<float> anchor;
        std::string reason;
        if (detail::parseFloatNumbers(player.getArg("anchor"), 3, anchor, reason))
            anchor_ = Math::vec3(anchor[0], anchor[1], anchor[2]);
        else
            Log::warning("Node file: bad player anchor \"%s\": %s", player.getArg("anchor"), reason.c_str());
    }
    detail::readSwitchArg(player, "fixed", fixed_);
    detail::readSwitchArg(player, "collision", collision_);
    detail::readNumberArg(player, "collision_radius", collisionRadius_);
    detail::readNumberArg(player, "min_distance", minDistance_);
    detail::readNumberArg(player, "max_distance", maxDistance_);
    detail::readNumberArg(player, "distance", distance_);
    detail::readNumberArg(player, "min_theta", minTheta_);
    detail::readNumberArg(player, "max_theta", maxTheta_);
    AnglePlayer::readPlayerArgs(player);
}

void PlayerActor::writePlayerArgs(Xml& player) const {
    AnglePlayer::writePlayerArgs(player);
    detail::writeSwitchArg(player, "collision", collision_);
    detail::writeNumberArg(player, "collision_radius", collisionRadius_);
    detail::writeNumberArg(player, "collision_height", collisionHeight_);
    detail::writeNumberArg(player, "min_velocity", minVelocity_);
    detail::writeNumberArg(player, "max_velocity", maxVelocity_);
    detail::writeNumberArg(player, "turning", turning_);
    detail::writeNumberArg(player, "damping", damping_);
    detail::writeSwitchArg(player, "body", body_->isEnabled());
}

void PlayerActor::readPlayerArgs(const Xml& player) {
    AnglePlayer::readPlayerArgs(player);
    detail::readSwitchArg(player, "collision", collision_);
    detail::readNumberArg(player, "collision_radius", collisionRadius_);
    detail::readNumberArg(player, "collision_height", collisionHeight_);
    detail::readNumberArg(player, "min_velocity", minVelocity_);
    detail::readNumberArg(player, "max_velocity", maxVelocity_);
    detail::readNumberArg(player, "turning", turning_);
    detail::readNumberArg(player, "damping", damping_);
    bool body = body_->isEnabled();
    detail::readSwitchArg(player, "body", body);
    body_->setEnabled(body);
}

}  // namespace Unigine
