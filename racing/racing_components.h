// The racing framework's component classes, registered with the object
// factory by type name so that levels and archetypes can create cars. A
// program's engine calls RegisterRacingComponents after the engine's own
// catalogue (GameEngine::RegisterComponents); the classes are filed under
// the category "Racing", in a fixed order.
#pragma once

namespace Arvenne::GameServices {
class ObjectFactory;
}

namespace Arvenne::Racing {

// The type names, in registration order; null outside 0 .. count - 1.
int GetRacingComponentCount();
const char* GetRacingComponentName(int index);
// Sets the factory's category to "Racing" and registers every class; the
// category stays "Racing" afterwards. Nothing for a null factory.
void RegisterRacingComponents(GameServices::ObjectFactory* factory);

}  // namespace Arvenne::Racing
