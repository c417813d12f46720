// Growing the context model after each coded symbol: frequency rescaling, moving to the next
// context, adding the symbol to the contexts that escaped, building successor contexts, and the
// fresh start.
#include <algorithm>
#include <cstring>

#include "engine/storage/blobs/ppm_model.h"
#include "engine/storage/blobs/ppm_model_constants.h"
#include "engine/storage/blobs/ppm_range_coder.h"

namespace dud::ppm {

bool Model::Start(int maxOrder, uint32_t memoryBytes) {
  if (!memory_.Allocate(memoryBytes)) return false;
  maxOrder_ = maxOrder;
  Restart();
  return true;
}

void Model::Restart() {
  memory_.Reset();
  // The empty context holds every symbol once, leaving a share of 1 for the escape (the end mark).
  const uint32_t root = memory_.AllocContext();
  const Context context = ContextAt(root);
  context.SetNumStats(256);
  context.SetSummFreq(256 + 1);
  context.SetStats(memory_.AllocUnits(256 / 2));
  context.SetSuffix(0);
  const State stats = StatsOf(context);
  for (unsigned symbol = 0; symbol < 256; ++symbol) (stats + symbol).Set(static_cast<uint8_t>(symbol), 1, 0);

  minContext_ = maxContext_ = root;
  foundState_ = State();
  orderFall_ = maxOrder_;
  runLength_ = initRunLength_ = -std::min(maxOrder_, 12) - 1;
  prevSuccess_ = 0;
  initEscape_ = 0;

  for (unsigned freq = 0; freq < binSumm_.size(); ++freq)
    for (unsigned column = 0; column < binSumm_[freq].size(); ++column)
      binSumm_[freq][column] = static_cast<uint16_t>(kBinTotal - kInitBinEscape[column % 8] / (freq + 2));
  for (unsigned row = 0; row < see_.size(); ++row)
    see_[row].fill({static_cast<uint16_t>((5 * row + 10) << (kPeriodBits - 4)), kPeriodBits - 4, 4});
}

namespace {

// Moves the state `from` down the list to `to`, shifting the states in between up by one.
void MoveTo(State to, State from) {
  const State::Copy moving = from.Save();
  std::memmove(to.At() + State::kSize, to.At(), static_cast<size_t>(from.At() - to.At()));
  to.Load(moving);
}

}  // namespace

// The range coder cannot split more than kMaxTotal parts. Frequencies stay below kMaxFreq, but the
// escape share of a full list can still push the total over on contrived data: halve the counts
// then (rounding up, so every symbol keeps one).
void Model::HalveFrequencies(Context context) {
  const State stats = StatsOf(context);
  unsigned oldSum = 0;
  unsigned newSum = 0;
  for (unsigned i = 0; i < context.NumStats(); ++i) {
    const State state = stats + i;
    oldSum += state.Freq();
    state.SetFreq((state.Freq() + 1) / 2);
    newSum += state.Freq();
  }
  const unsigned escape = context.SummFreq() - oldSum;
  context.SetSummFreq(newSum + (escape + 1) / 2);
}

// Halves the frequencies of the current list after the found symbol, moved to the front, has
// passed kMaxFreq. In a context of the maximum order, symbols whose count drops to 0 are dropped
// (no longer context depends on it); elsewhere every count stays at least 1.
void Model::Rescale() {
  const Context context = ContextAt(minContext_);
  const State stats = StatsOf(context);
  const unsigned numStats = context.NumStats();
  MoveTo(stats, foundState_);
  unsigned escape = context.SummFreq() - stats.Freq();
  const unsigned adder = orderFall_ != 0;
  stats.SetFreq((stats.Freq() + 4 + adder) / 2);
  unsigned sum = stats.Freq();
  for (unsigned i = 1; i < numStats; ++i) {
    const State state = stats + i;
    escape -= state.Freq();
    state.SetFreq((state.Freq() + adder) / 2);
    sum += state.Freq();
    if (state.Freq() > (state - 1).Freq()) {
      // Insertion step that keeps the list sorted by falling frequency.
      State to = state - 1;
      while (to != stats && state.Freq() > (to - 1).Freq()) to = to - 1;
      MoveTo(to, state);
    }
  }

  unsigned kept = numStats;
  while ((stats + (kept - 1)).Freq() == 0) --kept;
  if (kept < numStats) {
    escape += numStats - kept;
    context.SetNumStats(kept);
    if (kept == 1) {
      State::Copy only = stats.Save();
      unsigned freq = stats.Freq();
      do {
        freq -= freq / 2;
        escape /= 2;
      } while (escape > 1);
      memory_.FreeUnits(RefOf(stats), (numStats + 1) / 2);
      foundState_ = context.OneState();
      foundState_.Load(only);
      foundState_.SetFreq(freq);
      return;
    }
    context.SetStats(memory_.ShrinkUnits(RefOf(stats), (numStats + 1) / 2, (kept + 1) / 2));
  }
  context.SetSummFreq(sum + escape - escape / 2);
  foundState_ = StatsOf(context);
}

void Model::NextContext() {
  const uint32_t successor = foundState_.Successor();
  if (orderFall_ == 0 && !memory_.IsText(successor))
    minContext_ = maxContext_ = successor;
  else
    UpdateModel();
}

State Model::FindSymbol(Context context, uint8_t symbol) {
  if (context.NumStats() == 1) return context.OneState().Symbol() == symbol ? context.OneState() : State();
  const State stats = StatsOf(context);
  for (unsigned i = 0; i < context.NumStats(); ++i)
    if ((stats + i).Symbol() == symbol) return stats + i;
  return State();
}

void Model::UpdateModel() {
  const uint8_t symbol = foundState_.Symbol();
  const unsigned freq = foundState_.Freq();
  uint32_t foundSuccessor = foundState_.Successor();

  // A rare symbol also gains in the suffix, where it is found again for building successors.
  State suffixState;
  const Context minContext = ContextAt(minContext_);
  if (freq < kMaxFreq / 4 && minContext.Suffix() != 0) {
    const Context suffix = ContextAt(minContext.Suffix());
    suffixState = FindSymbol(suffix, symbol);
    if (!suffixState) {
      Fail();
      return;
    }
    if (suffix.NumStats() == 1) {
      if (suffixState.Freq() < 32) suffixState.SetFreq(suffixState.Freq() + 1);
    } else {
      if (suffixState != StatsOf(suffix) && suffixState.Freq() >= (suffixState - 1).Freq()) {
        suffixState.SwapWith(suffixState - 1);
        suffixState = suffixState - 1;
      }
      if (suffixState.Freq() < kMaxFreq - 9) {
        suffixState.SetFreq(suffixState.Freq() + 2);
        suffix.SetSummFreq(suffix.SummFreq() + 2);
      }
    }
  }

  if (orderFall_ == 0) {
    // At the maximum order the successor is the context of maximum order one symbol on.
    const uint32_t next = CreateSuccessors(true, suffixState);
    if (next == 0) {
      Restart();
      return;
    }
    foundState_.SetSuccessor(next);
    minContext_ = maxContext_ = next;
    return;
  }

  if (!memory_.AppendText(symbol)) {
    Restart();
    return;
  }
  uint32_t successor = memory_.TextEnd();
  if (foundSuccessor != 0) {
    if (memory_.IsText(foundSuccessor)) {
      foundSuccessor = CreateSuccessors(false, suffixState);
      if (foundSuccessor == 0) {
        Restart();
        return;
      }
    }
    if (--orderFall_ == 0) {
      // The next context has the maximum order: the escaped contexts link to it directly, so
      // nothing refers to the text after this symbol.
      successor = foundSuccessor;
      if (maxContext_ != minContext_) memory_.TakeBackText();
    }
  } else {
    foundState_.SetSuccessor(successor);
    foundSuccessor = minContext_;
  }

  if (maxContext_ != minContext_ && !AddToEscapedContexts(symbol, freq, successor)) return;
  maxContext_ = minContext_ = foundSuccessor;
}

// Adds the symbol to the contexts from maxContext_ down to (not including) minContext_, which all
// escaped. Its first frequency weighs its frequency where it was found against the receiving
// context's total. False when the model had to start afresh (memory exhausted) or failed.
bool Model::AddToEscapedContexts(uint8_t symbol, unsigned freq, uint32_t successor) {
  const Context minContext = ContextAt(minContext_);
  const unsigned foundNumStats = minContext.NumStats();
  const unsigned othersInFound = minContext.SummFreq() - foundNumStats - (freq - 1);
  for (uint32_t ref = maxContext_; ref != minContext_; ref = ContextAt(ref).Suffix()) {
    if (ref == 0) {
      Fail();
      return false;
    }
    const Context context = ContextAt(ref);
    const unsigned numStats = context.NumStats();
    if (numStats != 1) {
      if (numStats % 2 == 0) {  // the list fills its units: make room for one more state
        const uint32_t stats = memory_.ExpandUnits(context.Stats(), numStats / 2);
        if (stats == 0) {
          Restart();
          return false;
        }
        context.SetStats(stats);
      }
      context.SetSummFreq(context.SummFreq() + (2 * numStats < foundNumStats) +
                          2 * ((4 * numStats <= foundNumStats) & (context.SummFreq() <= 8 * numStats)));
    } else {
      const uint32_t stats = memory_.AllocUnits(1);
      if (stats == 0) {
        Restart();
        return false;
      }
      const State first(memory_.At(stats));
      first.Load(context.OneState().Save());
      context.SetStats(stats);
      first.SetFreq(first.Freq() < kMaxFreq / 4 - 1 ? first.Freq() * 2 : kMaxFreq - 4);
      context.SetSummFreq(first.Freq() + initEscape_ + (foundNumStats > 3));
    }
    const unsigned weight = 2 * freq * (context.SummFreq() + 6);
    const unsigned sum = othersInFound + context.SummFreq();
    const unsigned newFreq = weight < 6 * sum
                                 ? 1 + (weight > sum) + (weight >= 4 * sum)
                                 : 4 + (weight >= 9 * sum) + (weight >= 12 * sum) + (weight >= 15 * sum);
    context.SetSummFreq(context.SummFreq() + newFreq);
    (StatsOf(context) + numStats).Set(symbol, newFreq, successor);
    context.SetNumStats(numStats + 1);
  }
  return true;
}

// Builds the contexts that follow the found symbol where its successor still points into the text:
// walks down the suffixes while the symbol's successor there is the same text position, then hangs
// a chain of new single-symbol contexts (holding the symbol that followed in the text) on the first
// existing context found. With skipFound the found state itself gets no new context (it is in a
// context of the maximum order). suffixState, when set, is the symbol's state in the first suffix.
// Returns the longest context of the chain, or 0 when the memory is exhausted.
uint32_t Model::CreateSuccessors(bool skipFound, State suffixState) {
  const uint8_t symbol = foundState_.Symbol();
  const uint32_t upBranch = foundState_.Successor();
  std::array<State, kMaxOrder + 1> pending;
  size_t numPending = 0;
  if (!skipFound) pending[numPending++] = foundState_;

  uint32_t base = minContext_;
  for (Context context = ContextAt(base); context.Suffix() != 0;) {
    base = context.Suffix();
    context = ContextAt(base);
    State state = suffixState ? suffixState : FindSymbol(context, symbol);
    suffixState = State();
    if (!state) return Failed();
    if (state.Successor() != upBranch) {
      base = state.Successor();
      if (memory_.IsText(base)) return Failed();
      if (numPending == 0) return base;
      break;
    }
    if (numPending == pending.size()) return Failed();
    pending[numPending++] = state;
  }
  if (numPending == 0) return Failed();

  // The new contexts have seen one symbol: the one that followed in the text. Its frequency is
  // inherited from the context they hang on; the more it dominates there, the higher it starts.
  if (!memory_.IsWrittenText(upBranch)) return Failed();
  const uint8_t upSymbol = *memory_.At(upBranch);
  const Context baseContext = ContextAt(base);
  unsigned upFreq;
  if (baseContext.NumStats() == 1) {
    upFreq = baseContext.OneState().Freq();
  } else {
    const State state = FindSymbol(baseContext, upSymbol);
    if (!state) return Failed();
    // Counts beyond the first: of this symbol, and of all others and the escape.
    const int own = static_cast<int>(state.Freq()) - 1;
    const int others = std::max(
        1, static_cast<int>(baseContext.SummFreq()) - static_cast<int>(baseContext.NumStats()) - own);
    upFreq = 1 + static_cast<unsigned>(2 * own <= others ? (5 * own > others)
                                                         : (2 * own + 3 * others - 1) / (2 * others));
  }
  do {
    const uint32_t child = memory_.AllocContext();
    if (child == 0) return 0;
    const Context context = ContextAt(child);
    context.SetNumStats(1);
    context.OneState().Set(upSymbol, upFreq, upBranch + 1);
    context.SetSuffix(base);
    pending[--numPending].SetSuccessor(child);
    base = child;
  } while (numPending > 0);
  return base;
}

}  // namespace dud::ppm
