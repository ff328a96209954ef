// The state of one deep copy of a graph of reflected objects: which source
// object was cloned into which new one. Each object is cloned at most once
// per copy, so objects shared in the source stay shared in the copy and
// cycles end; objects that were not cloned stay shared with the source.
#pragma once

#include "engine/core/array.h"
#include "engine/core/reference.h"

namespace Arvenne::Core {

class Clonage {
 public:
  struct Pair {
    Reference* pSource;
    Reference* pClone;
  };

  void AddClone(Reference* source, Reference* clone) { m_Pairs.push_back({source, clone}); }
  // The clone of the first pair recorded for the source, or null.
  Reference* FindClone(Reference* source) const;
  // What a copied reference to `object` should point at: its clone when it
  // was cloned in this copy, else the object itself.
  Reference* Instance(Reference* object) const;
  // The clone of `source`, made through the class registry (overloads apply)
  // and filled by its Copy on first request. Null when the class cannot be
  // created or its Copy fails (the pair stays recorded: asking again gives
  // the partly copied object). The Clonage holds a strong reference to every
  // clone it made until it dies, so a clone whose copy failed, and that
  // nobody took, is freed with it instead of leaking.
  Reference* Clone(Reference* source);

  const Array<Pair>& GetPairs() const { return m_Pairs; }

 private:
  Array<Pair> m_Pairs;
  Array<StrongPtr<Reference>> m_Made;
};

}  // namespace Arvenne::Core
