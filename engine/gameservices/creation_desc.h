// What every component receives when it is built: the engine services a
// component may need while it is created and initialised. The object factory
// owns the one instance (ObjectFactory::GetCreationDesc) and the engine fills
// it when it creates the factory; components read it in their constructor,
// LoadResources and PostObjectInit, and keep what they need themselves.
//
// The scene field is also where actors find the root their graph nodes hang
// under when they have no parent actor.
#pragma once

namespace Arvenne {

namespace Core {
class Clock;
}
namespace Graphics {
class HHParticlesManager;
class SceneGraph;
}
namespace Input {
class InputManager;
}
namespace Game {
class AnimationManager;
class CameraManager;
class PublicManager;
class Renderer;
}  // namespace Game

namespace GameServices {

class PhysicsManager;

struct CreationDesc {
  Graphics::SceneGraph* m_pMainScene = nullptr;
  Core::Clock* m_pClock = nullptr;
  Game::Renderer* m_pRenderer = nullptr;
  Graphics::HHParticlesManager* m_pParticleManager = nullptr;
  Input::InputManager* m_pInputManager = nullptr;
  Game::CameraManager* m_pCameraManager = nullptr;
  Game::AnimationManager* m_pAnimationManager = nullptr;
  Game::PublicManager* m_pPublicManager = nullptr;
  PhysicsManager* m_pPhysicsManager = nullptr;
};

}  // namespace GameServices
}  // namespace Arvenne
