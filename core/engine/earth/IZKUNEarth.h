#pragma once

// The globe and the weather of the loaded world as the rest of the system sees
// them. Weather values are whatever the world's weather script makes of them.
namespace ZKSmartUnigine {

class IZKUNEarth {
public:
    // The world carries a complete weather set-up.
    virtual bool HasWeather() = 0;
    // The setters reach the world script with or without a weather set-up.
    virtual void SetTime(double time) = 0;
    virtual void SetCloud(double cloudiness) = 0;
    virtual void SetRain(double rain) = 0;
    virtual void SetWind(double wind) = 0;
    // 0.0 without a weather set-up.
    virtual double GetTime() = 0;
    virtual double GetCloud() = 0;
    virtual double GetRain() = 0;
    virtual double GetWind() = 0;
    // 0 day sky, 1 dark; other modes turn the sky off and leave the ambient light.
    virtual void SetSkyMode(int mode) = 0;
    // Over the globe the sun then turns with the camera.
    virtual void SetWeatherFollowPlayer(bool follow) = 0;
    virtual ~IZKUNEarth() = default;
};

}  // namespace ZKSmartUnigine
