#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Players.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

namespace {

// Player settings are attributes of one "player" element of the node.
constexpr const char* PLAYER_ELEMENT = "player";

void writeNumber(Xml& player, const char* name, double value) {
    player.setArg(name, detail::formatDouble(value).c_str());
}

void writeSwitch(Xml& player, const char* name, bool value) {
    player.setArg(name, value ? "1" : "0");
}

// Leaves value as it was when the attribute is absent or bad (logged).
void readNumber(const Xml& player, const char* name, float& value) {
    if (!player.isArg(name)) return;
    std::vector<double> numbers;
    if (detail::parseNumbers(player.getArg(name), 1, numbers) &&
        std::fabs(numbers[0]) <= std::numeric_limits<float>::max())
        value = float(numbers[0]);
    else
        Log::warning("Node file: bad player %s \"%s\"", name, player.getArg(name));
}

void readSwitch(const Xml& player, const char* name, bool& value) {
    float number = value ? 1.0f : 0.0f;
    readNumber(player, name, number);
    value = number != 0.0f;
}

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
    writeNumber(player, "fov", fov_);
    writeNumber(player, "znear", znear_);
    writeNumber(player, "zfar", zfar_);
}

void Player::readPlayerArgs(const Xml& player) {
    readNumber(player, "fov", fov_);
    readNumber(player, "znear", znear_);
    readNumber(player, "zfar", zfar_);
}

namespace detail {

void AnglePlayer::writePlayerArgs(Xml& player) const {
    Player::writePlayerArgs(player);
    writeNumber(player, "phi", phi_);
    writeNumber(player, "theta", theta_);
}

void AnglePlayer::readPlayerArgs(const Xml& player) {
    Player::readPlayerArgs(player);
    float phi = phi_, theta = theta_;
    readNumber(player, "phi", phi);
    readNumber(player, "theta", theta);
    phi_ = phi;
    setThetaAngle(theta);
}

}  // namespace detail

void PlayerSpectator::writePlayerArgs(Xml& player) const {
    AnglePlayer::writePlayerArgs(player);
    writeSwitch(player, "controlled", controlled_);
    writeNumber(player, "min_velocity", minVelocity_);
    writeNumber(player, "max_velocity", maxVelocity_);
    writeSwitch(player, "collision", collision_);
    writeNumber(player, "collision_radius", collisionRadius_);
}

void PlayerSpectator::readPlayerArgs(const Xml& player) {
    readSwitch(player, "controlled", controlled_);
    readNumber(player, "min_velocity", minVelocity_);
    readNumber(player, "max_velocity", maxVelocity_);
    readSwitch(player, "collision", collision_);
    readNumber(player, "collision_radius", collisionRadius_);
    AnglePlayer::readPlayerArgs(player);
}

void PlayerPersecutor::writePlayerArgs(Xml& player) const {
    if (const Ptr<Node> target = getTarget()) player.setArg("target", std::to_string(target->getID()).c_str());
    player.setArg("anchor", detail::formatNumbers({anchor_.x, anchor_.y, anchor_.z}).c_str());
    writeSwitch(player, "fixed", fixed_);
    writeSwitch(player, "collision", collision_);
    writeNumber(player, "collision_radius", collisionRadius_);
    writeNumber(player, "min_distance", minDistance_);
    writeNumber(player, "max_distance", maxDistance_);
    writeNumber(player, "distance", distance_);
    writeNumber(player, "min_theta", minTheta_);
    writeNumber(player, "max_theta", maxTheta_);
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
    std::vector<double> anchor;
    if (player.isArg("anchor")) {
        if (detail::parseNumbers(player.getArg("anchor"), 3, anchor) &&
            std::all_of(anchor.begin(), anchor.end(), [](double v) {
                return std::fabs(v) <= std::numeric_limits<float>::max();
            }))
            anchor_ = Math::vec3(float(anchor[0]), float(anchor[1]), float(anchor[2]));
        else
            Log::warning("Node file: bad player anchor \"%s\"", player.getArg("anchor"));
    }
    readSwitch(player, "fixed", fixed_);
    readSwitch(player, "collision", collision_);
    readNumber(player, "collision_radius", collisionRadius_);
    readNumber(player, "min_distance", minDistance_);
    readNumber(player, "max_distance", maxDistance_);
    readNumber(player, "distance", distance_);
    readNumber(player, "min_theta", minTheta_);
    readNumber(player, "max_theta", maxTheta_);
    AnglePlayer::readPlayerArgs(player);
}

void PlayerActor::writePlayerArgs(Xml& player) const {
    AnglePlayer::writePlayerArgs(player);
    writeSwitch(player, "collision", collision_);
    writeNumber(player, "collision_radius", collisionRadius_);
    writeNumber(player, "collision_height", collisionHeight_);
    writeNumber(player, "min_velocity", minVelocity_);
    writeNumber(player, "max_velocity", maxVelocity_);
    writeNumber(player, "turning", turning_);
    writeNumber(player, "damping", damping_);
    writeSwitch(player, "body", body_->isEnabled());
}

void PlayerActor::readPlayerArgs(const Xml& player) {
    AnglePlayer::readPlayerArgs(player);
    readSwitch(player, "collision", collision_);
    readNumber(player, "collision_radius", collisionRadius_);
    readNumber(player, "collision_height", collisionHeight_);
    readNumber(player, "min_velocity", minVelocity_);
    readNumber(player, "max_velocity", maxVelocity_);
    readNumber(player, "turning", turning_);
    readNumber(player, "damping", damping_);
    bool body = body_->isEnabled();
    readSwitch(player, "body", body);
    body_->setEnabled(body);
}

}  // namespace Unigine
