// The CIF reader's walk over a text: data blocks, single tags and loops,
// each handed to the step that reads it, the phases checked and completed
// at the end, and the reading of a file into memory.
#include "core/formats/CifRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/CifBlock.h"
#include "core/model/CellAngles.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/MemoryReuse.h"
#include "core/util/TextFile.h"
#include "core/util/Utf8.h"

namespace {

// The tag in lower case with "." as "_", into s (whose room is reused).
void NormalizeTag(std::string_view t, std::string &s) {
  s.assign(t.data(), t.size());
  for (char &c : s) {
    if (c == '.') c = '_';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

std::string NormalizeTag(std::string_view t) {
  std::string s;
  NormalizeTag(t, s);
  return s;
}

class CifReader {
 public:
  CifReader(Scene &scene, std::string source) : scene_(scene), source_(std::move(source)) {}
  int Run(const char *data, size_t size);

 private:
  Crystal &Phase() { return *scene_.phases_[phaseIndex_]; }
  CifPhaseState *NewState() {
    CifPhaseState *state = new CifPhaseState;
    state->text = text_;
    return state;
  }
  CifPhaseState &State() { return *states_[phaseIndex_]; }
  void NewBlock(const CifToken &t, const CifLexer &lex);
  void EndBlock();
  void HandleItem(const CifItem &item);
  void HandleLoop(CifLoop &loop);
  void TakeTitle(const CifItem &item);
  bool GivenTwice(const CifItem &item);
  // The steps of the walk: a tag with its value, a loop with its values
  // (each returns the token after them); the phases completed at the end;
  // the problems told and the result of the read.
  CifToken ReadItem(const CifToken &tagToken, CifLexer &lex);
  // The item of a tag, its value not yet set.
  CifItem &NewItem(std::string_view rawTag, const CifLexer &lex);
  CifToken ReadLoop(const CifToken &loopToken, CifLexer &lex);
  void CompletePhases();
  int Report();
  // Notes the first thing that makes the whole file unreadable (a text cut
  // short), found on the line of `at`; the read then fails with it.
  void Fail(const std::string &problem, const char *at) {
    if (problem_.empty()) problem_ = CifLinePrefix(CifLineOf(text_, at)) + problem;
  }
  void CheckPhase(Crystal &phase, CifPhaseState &state);
  // Takes out the phases of the blocks that could not be read; the text
  // that says which and why.
  std::string RemoveRefusedBlocks();

  Scene &scene_;
  std::string source_;  // the file's path, empty for a text in memory
  const char *text_ = nullptr;  // the text being read
  std::string problem_;
  std::vector<std::unique_ptr<CifPhaseState>> states_;
  unsigned long phaseIndex_ = 0;
  // The block gives a structure: a cell length or sites. Such a block keeps
  // its phase; the next block gets a new one.
  bool cellFlag_ = false;
  bool titleFlag_ = false;
  // The block changed its phase (a symbol, operators, a loop): a block that
  // gives no structure leaves a fresh phase to the next block.
  bool touched_ = false;
  // Displacement and moment loops that come before the site loop of their
  // block: they refer to sites by label and are read at the end of the
  // block.
  std::vector<CifLoop> deferred_;
  // The room of the last loop's values, for the next loop.
  CifTokenList spareValues_;
  CifItem item_;  // the tag being read
};

const char *const kCellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
const char *const kTitleTags[4] = {"_chemical_name_common", "_chemical_formula_moiety",
                                   "_chemical_formula_sum", "_pd_phase_name"};

bool Contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// The tags of a site, displacement or moment loop, for the check that no
// later loop gives them again.
void NoteSiteLoopTags(const CifLoop &loop, CifPhaseState &state) {
  std::string_view held;
  for (std::string_view tag : loop.rawTags) state.siteLoopTags.Add(tag, std::string_view(), held);
}

// The block as a message names it.
std::string BlockName(const CifPhaseState &state) {
  return state.block.empty() ? std::string("(the text before the first data_)") : CifShown(state.block);
}

int CifReader::Run(const char *data, size_t size) {
  if (scene_.phases_.empty()) scene_.phases_.add(new Crystal(3));
  text_ = data;
  states_.emplace_back(NewState());
  Phase().title_ = "CIF file";

  CifLexer lex(data, data + size);
  CifToken tok = lex.Next();
  while (tok.kind != CifToken::End) {
    switch (tok.kind) {
      case CifToken::Data:
        EndBlock();
        NewBlock(tok, lex);
        tok = lex.Next();
        break;
      case CifToken::Tag:
        tok = ReadItem(tok, lex);
        break;
      case CifToken::Loop:
        tok = ReadLoop(tok, lex);
        break;
      default:
        // Stray values (the words of a symbol written without quotes) and
        // frame words.
        tok = lex.Next();
        break;
    }
  }
  EndBlock();
  if (const char *field = lex.UnclosedTextField())
    Fail("the text ends inside the text field that begins here: the file is cut short.", field);
  CompletePhases();
  return Report();
}

CifItem &CifReader::NewItem(std::string_view rawTag, const CifLexer &lex) {
  // One item for all, so that the room of its tag is reused.
  CifItem &item = item_;
  item.value = item.second = CifToken();
  NormalizeTag(rawTag, item.tag);
  item.rawTag = rawTag;
  item.rest = lex.RestOfLine(rawTag.data() + rawTag.size());
  return item;
}

CifToken CifReader::ReadItem(const CifToken &tagToken, CifLexer &lex) {
  CifItem &item = NewItem(tagToken.text(), lex);
  CifToken next = lex.Next();
  if (next.kind == CifToken::Value) {
    item.value = next;
    next = lex.Next();
    if (next.kind == CifToken::Value) item.second = next;
  } else if (next.kind == CifToken::End) {
    Fail("the text ends at the tag " + CifShown(item.tag) + ", before its value: the file is cut short.",
         tagToken.ptr);
  }
  HandleItem(item);
  return next;
}

CifToken CifReader::ReadLoop(const CifToken &loopToken, CifLexer &lex) {
  CifLoop loop;
  loop.start = loopToken.ptr;
  // The room of the loop before, which the system need not clear again.
  loop.values.swap(spareValues_);
  loop.values.clear();
  CifToken tok = lex.Next();
  while (tok.kind == CifToken::Tag) {
    loop.tags.push_back(NormalizeTag(tok.text()));
    loop.rawTags.push_back(tok.text());
    tok = lex.Next();
  }
  if (tok.kind == CifToken::Value) {
    // A value takes at least two bytes with its separator; most take six
    // or more. Reserving for the rest of the text spares the copies of a
    // growing list of a large loop (untouched pages cost nothing).
    // Where the memory limit leaves no room for that much, the list grows
    // as the values come, and only running out of room for the values
    // themselves refuses the file.
    const size_t guess = static_cast<size_t>(lex.End() - tok.ptr) / 6 + 16;
    if (loop.values.capacity() < guess) {
      CifTokenList().swap(loop.values);
      try {
        loop.values.reserve(guess);
      } catch (const std::bad_alloc &) {
      }
    }
    // Each value is lexed straight into the next place of the list; the
    // token after the last value is taken out again.
    loop.values.push_back(tok);
    for (;;) {
      CifToken &slot = loop.values.emplace_back();
      lex.NextInto(slot);
      if (slot.kind != CifToken::Value) {
        tok = slot;
        loop.values.pop_back();
        break;
      }
    }
  }
  // A loop without values that a tag with its value follows on one line
  // ("_cell_length_a 5.4", "_symmetry_space_group_name_H-M P 21/c") arrives
  // as a loop whose values all stand on the line of its last tag and fill
  // no row: that tag is a tag of its own, with its value.
  bool itemAfter = loop.tags.size() >= 2 && !loop.values.empty() && loop.values.size() < loop.tags.size();
  for (size_t i = 0; i < loop.values.size() && itemAfter; i++) itemAfter = !loop.values[i].newLine;
  if (itemAfter) loop.tags.pop_back();
  if (tok.kind == CifToken::End && !loop.tags.empty() && !itemAfter) {
    // A loop at the end of the text whose last row lacks values was cut
    // there. A loop without any
    // value is complete when a line ends after its last tag; a tag that
    // the end of the text meets may be cut itself.
    const std::string_view last = loop.rawTags.back();
    const char *after = last.data() + last.size();
    const bool lineEnds = std::find_if(after, lex.End(), [](char c) { return c == '\n' || c == '\r'; }) != lex.End();
    if (loop.values.empty() ? !lineEnds : loop.values.size() % loop.tags.size() != 0)
      Fail("the loop of " + CifShown(loop.tags[0]) + " ends with a row of " +
               std::to_string(loop.values.size() % loop.tags.size()) + " of its " +
               std::to_string(loop.tags.size()) + " values: the file is cut short.",
           loop.values.empty() ? loop.start : loop.values.back().ptr);
  }
  // Values that make no whole number of rows: a row is short (or long)
  // somewhere, and every value after it stands in another column than its
  // own. No reading of the rows can be trusted: the block is refused,
  // naming the loop and its last row.
  const size_t columns = loop.tags.size();
  size_t count = 0;
  const char *lastRow = nullptr;
  const bool uneven = !itemAfter && tok.kind != CifToken::End && columns > 0 &&
                      loop.values.size() % columns != 0 && !CifLoopRowsAreWhole(loop, count, lastRow);
  const CifToken *unclosed = nullptr;
  for (size_t i = 0; uneven && !unclosed && i < loop.values.size(); i++)
    if (loop.values[i].unclosed) unclosed = &loop.values[i];
  if (unclosed) {
    // A quoted value whose closing quote is missing took the words after it.
    NoteCifProblem(State(),
                   "the loop of " + CifShown(loop.tags[0]) + " holds the value \"" + CifShown(unclosed->text()) +
                       "\", a quoted value whose closing quote is missing.",
                   unclosed->ptr);
  } else if (uneven) {
    const size_t whole = count / columns, left = count % columns;
    NoteCifProblem(State(),
                   "the loop of " + CifShown(loop.tags[0]) + " holds " + std::to_string(count) +
                       " values, which make no whole rows of its " + std::to_string(columns) +
                       " columns: its last row, row " + std::to_string(whole + 1) + ", has " +
                       std::to_string(left) + (left == 1 ? " value." : " values."),
                   lastRow);
  }
  if (itemAfter) {
    const CifToken value = loop.values[0];
    const CifToken second = loop.values.size() > 1 ? loop.values[1] : CifToken();
    const std::string_view rawTag = loop.rawTags.back();
    loop.rawTags.pop_back();
    loop.values.clear();
    HandleLoop(loop);
    CifItem &item = NewItem(rawTag, lex);
    item.value = value;
    item.second = second;
    HandleItem(item);
  } else if (!uneven) {
    HandleLoop(loop);
  }
  // Kept for the next loop (a loop kept for later has taken its values).
  spareValues_.swap(loop.values);
  return tok;
}

void CifReader::CompletePhases() {
  // A last block without a cell leaves its phase empty.
  if (!cellFlag_ && !scene_.phases_.empty()) {
    scene_.phases_.remove(scene_.phases_.size() - 1);
    if (states_.size() > scene_.phases_.size()) states_.resize(scene_.phases_.size());
  }
  for (unsigned long i = 0; i < scene_.phases_.size();) {
    Crystal &phase = *scene_.phases_[i];
    CifPhaseState &state = *states_[i];
    const bool settled = CompleteCifPhase(phase, state);
    if (!settled && phase.sites_.empty() && state.problem.empty()) {
      scene_.phases_.remove(i);
      states_.erase(states_.begin() + static_cast<long>(i));
    } else {
      CheckPhase(phase, state);
      i++;
    }
  }
}

int CifReader::Report() {
  if (!problem_.empty()) {
    IO::SetReadProblem("%s", problem_.c_str());
    return -1;
  }
  const std::string refused = RemoveRefusedBlocks();
  if (scene_.phases_.empty()) {
    if (!refused.empty()) IO::SetReadProblem("%s", refused.c_str());
    return -1;
  }
  if (!refused.empty()) {
    // The others are read: say what was left out.
    IO::PrintError("%s%s%s\n", source_.c_str(), source_.empty() ? "" : ":\n", refused.c_str());
  }
  return 0;
}

std::string CifReader::RemoveRefusedBlocks() {
  std::string text;
  unsigned long kept = 0, refused = 0;
  bool shownGone = false;
  for (unsigned long i = 0; i < scene_.phases_.size();) {
    const CifPhaseState &state = *states_[i];
    if (state.problem.empty()) {
      kept++;
      i++;
      continue;
    }
    refused++;
    if (!text.empty()) text += "\n";
    text += (state.problemLine ? CifLinePrefix(state.problemLine) + "data block " : std::string("Data block ")) +
            BlockName(state) + " was not read: " + state.problem;
    shownGone = shownGone || (scene_.phases_[i]->displayMask_ & Crystal::SHOW_PHASE);
    scene_.phases_.remove(i);
    states_.erase(states_.begin() + static_cast<long>(i));
  }
  // The first phase that is read is shown, as the first one is otherwise.
  if (shownGone && !scene_.phases_.empty()) scene_.phases_[0]->displayMask_ |= Crystal::SHOW_PHASE;
  if (refused && kept)
    text += "\n" + std::to_string(kept) + " of its " + std::to_string(kept + refused) +
            " structure blocks were read.";
  return text;
}

// What a block gives must make a structure: a group number of the tables
// and angles that make a cell. Absent angles take the values the lattice of
// the group fixes. (A file without any site is refused by the read
// dispatcher, as for every format.)
void CifReader::CheckPhase(Crystal &phase, CifPhaseState &state) {
  if (!state.problem.empty()) return;
  if (state.molecule) {
    phase.cell_.latticeId_ = -1;
    IO::Printf("Data block %s gives Cartesian coordinates and %s: it is read as a molecule.\n",
               BlockName(state).c_str(),
               state.lengthGiven[0] ? "the cell 1 x 1 x 1 A that stands for none" : "no cell");
    return;
  }
  CompleteCifCellAngles(phase, state);
  const std::string shape = CellShapeProblem(phase.cell_.cellParam_);
  if (!shape.empty()) {
    NoteCifProblem(state, shape);
    return;
  }
  CifCartesianFrame(phase, state);
  CifCartesianToFractional(phase, state);
}

void CifReader::NewBlock(const CifToken &t, const CifLexer &lex) {
  if (cellFlag_) {
    phaseIndex_++;
    if (phaseIndex_ >= scene_.phases_.size()) scene_.phases_.add(new Crystal(3));
    states_.emplace_back(NewState());
    // Only the first phase is shown at first.
    Phase().displayMask_ &= ~static_cast<unsigned>(Crystal::SHOW_PHASE);
  } else if (touched_) {
    // A block that gave no structure hands on a fresh phase: its symbol,
    // operators or loops belong to no structure of the next block.
    const unsigned mask = Phase().displayMask_;
    scene_.phases_.replace(phaseIndex_, new Crystal(3));
    Phase().displayMask_ = mask;
    states_[phaseIndex_].reset(NewState());
  } else {
    // Nothing of the block stays but its problems, which are its own.
    State().problem.clear();
    State().taken.Clear();
  }
  titleFlag_ = false;
  cellFlag_ = false;
  touched_ = false;
  State().block = std::string(t.text());
  // The block name (and whatever follows it on its line) titles the phase
  // until a name tag does.
  Phase().title_ = Utf8FromLegacyText(CifTrimRight(lex.RestOfLine(t.text().data())));
}

void CifReader::EndBlock() {
  if (phaseIndex_ >= scene_.phases_.size()) return;
  Crystal &phase = Phase();
  CifPhaseState &state = State();
  ApplyCifCentrings(phase, state);
  for (const CifLoop &loop : deferred_) {
    if (phase.sites_.empty()) break;
    if (KindOfCifLoop(loop) == kCifAnisoLoop)
      ReadCifAnisoLoop(loop, phase, state);
    else
      ReadCifMomentLoop(loop, phase, state, scene_);
  }
  deferred_.clear();
  if (!cellFlag_) return;
  // Cartesian sites without a cell, or with the 1 A cube that stands for
  // none, make a molecule.
  if (state.cartesian && state.siteCount > 0 && state.problem.empty()) {
    const float *p = phase.cell_.cellParam_;
    bool none = !state.lengthGiven[0] && !state.lengthGiven[1] && !state.lengthGiven[2];
    bool cube = state.lengthGiven[0] && state.lengthGiven[1] && state.lengthGiven[2];
    for (int k = 0; k < 6 && cube; k++)
      cube = k < 3 ? p[k] == 1.0f : !state.angleGiven[k - 3] || std::fabs(p[k] - 90.0f) < 1e-4f;
    if (none || cube) {
      state.molecule = true;
      return;
    }
  }
  // A structure needs its three cell lengths: none has a value that the
  // reader could take in its place.
  std::vector<std::string> missing;
  for (int k = 0; k < 3; k++)
    if (!state.lengthGiven[k]) missing.push_back(kCellTags[k]);
  if (missing.empty()) return;
  std::string text = state.siteCount ? "it lists sites but gives no value for " : "it gives no value for ";
  for (size_t i = 0; i < missing.size(); i++)
    text += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  text += missing.size() > 1 ? ": the cell lengths are not known." : ": the cell length is not known.";
  NoteCifProblem(state, text);
}

// True when the tag was given before in the block with another value: the
// block is refused, since nothing tells which value holds.
bool CifReader::GivenTwice(const CifItem &item) {
  const std::string_view value = CifValueView(item);
  std::string_view before;
  if (State().taken.Add(item.rawTag, value, before)) return false;
  if (before == value) return true;
  NoteCifProblem(State(), "the tag " + CifShown(item.tag) + " is given twice, as \"" + CifShown(before) +
                              "\" and as \"" + CifShown(value) + "\".",
                 item.rawTag.data());
  return true;
}

void CifReader::HandleItem(const CifItem &item) {
  const std::string &tag = item.tag;
  Crystal &phase = Phase();
  // Every cell tag begins so; most tags of a file do not.
  const bool cellTag = tag.compare(0, 6, "_cell_") == 0;
  for (int k = 0; k < 6 && cellTag; k++) {
    // The tag itself: "_cell_length_a_esd" (mmCIF) is not the length.
    if (tag != kCellTags[k]) continue;
    if (k < 3) cellFlag_ = true;
    touched_ = true;
    if (GivenTwice(item)) return;
    if (item.value.kind != CifToken::Value) return;
    if (NoteCifSecondValue(item, State())) return;
    // A length must be positive and an angle lie between 0 and 180 degrees;
    // an absent value ("?") keeps the default (an angle then follows the
    // lattice; a length is missing).
    float v, su;
    if (!TakeCifNumber(item.value, v, su, State(), tag, std::string_view())) return;
    if (k < 3 ? !(v > 0.0f) : !(v > 0.0f && v < 180.0f)) {
      NoteCifProblem(State(), "the value of " + tag + " is " + CifShown(item.value.text()) +
                                  (k < 3 ? ", not a positive length." : ", not an angle between 0 and 180 degrees."),
                     item.value.ptr);
      return;
    }
    // A measured length or angle is known better than to its own size.
    if (!(su >= 0.0f && su < (k < 3 ? v : 180.0f))) {
      NoteCifProblem(State(), "the uncertainty of " + tag + " in " + CifShown(item.value.text()) +
                                  " is not smaller than the value.",
                     item.value.ptr);
      return;
    }
    phase.cell_.cellParam_[k] = v;
    phase.cell_.cellEsd_[k] = su;
    phase.cell_.cellDecimals_[k] = static_cast<signed char>(ReadForm::Of(item.value.text(), v).Decimals());
    if (k >= 3)
      State().angleGiven[k - 3] = true;
    else
      State().lengthGiven[k] = true;
    return;
  }
  if (IsCifSymmetryTag(tag)) {
    touched_ = true;
    if (GivenTwice(item)) return;
    if (item.value.kind == CifToken::Value && item.value.unclosed) {
      NoteCifProblem(State(), "the value of " + CifShown(tag) + " is \"" + CifShown(item.value.text()) +
                                  "\", a quoted value whose closing quote is missing.",
                     item.value.ptr);
      return;
    }
    ReadCifSymmetryTag(item, phase, State());
    return;
  }
  for (const char *t : kTitleTags)
    if (Contains(tag, t)) {
      TakeTitle(item);
      return;
    }
}

void CifReader::TakeTitle(const CifItem &item) {
  if (titleFlag_ || item.value.kind != CifToken::Value || IsCifNull(item.value)) return;
  std::string title;
  if (item.value.quoted || item.value.newLine) {
    // A quoted value or one on a later line (a text field: its lines are
    // joined by blanks).
    std::string_view v = item.value.text();
    bool blank = false;
    for (char c : v) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        blank = !title.empty();
      } else {
        if (blank) title += ' ';
        blank = false;
        title += c;
      }
    }
  } else {
    // A bare value runs to the end of the line ("Si O2" without quotes); a
    // single quote ends it.
    std::string_view rest = CifTrimLeft(item.rest);
    while (!rest.empty() && (rest.front() == '\'' || rest.front() == ' ')) rest.remove_prefix(1);
    size_t q = rest.rfind('\'');
    if (q != std::string_view::npos) rest = rest.substr(0, q);
    title = std::string(CifTrimRight(rest));
  }
  // A quoted value is text, "?" and "." too ('?' is a name a writer may
  // give); a bare line that holds a "?" gives no name.
  if (!item.value.quoted && title.find('?') != std::string::npos) return;
  // Older files write names in an 8-bit encoding; every file the title
  // goes to is UTF-8.
  Phase().title_ = Utf8FromLegacyText(title);
  titleFlag_ = true;
}

void CifReader::HandleLoop(CifLoop &loop) {
  if (loop.tags.empty()) return;
  Crystal &phase = Phase();
  CifPhaseState &state = State();
  // A loop of tags and no values holds nothing: it changes nothing of the
  // block (an operator loop without rows would empty the operators).
  if (loop.values.empty()) {
    IO::Printf("Data block %s: the loop of %s holds no values; it is skipped.\n", BlockName(state).c_str(),
               CifShown(loop.tags[0]).c_str());
    return;
  }
  if (ReadCifOperatorLoop(loop, phase, state)) {
    touched_ = true;
    return;
  }
  const CifLoopKind kind = KindOfCifLoop(loop);
  const bool aniso = kind == kCifAnisoLoop, moment = kind == kCifMomentLoop, sites = kind == kCifSiteLoop;
  // A tag may stand once in a block: a loop that gives tags of the site
  // list, the displacement rows or the moments read before (a site list
  // split over two loops) cannot be read as one list.
  if (aniso || moment || sites) {
    for (const std::string &tag : loop.tags)
      if (state.siteLoopTags.Find(tag)) {
        touched_ = true;
        cellFlag_ = true;
        NoteCifProblem(state, "the tag " + CifShown(tag) + " is given twice, in two loops: the rows of one "
                              "list stand in one loop.",
                       loop.start);
        return;
      }
  }
  if (aniso || moment) {
    touched_ = true;
    NoteSiteLoopTags(loop, state);
    if (state.siteCount == 0) {
      // Before the site loop: kept until the end of the block, without the
      // room reserved for a large loop.
      loop.values.shrink_to_fit();
      deferred_.push_back(std::move(loop));
    } else if (aniso) {
      ReadCifAnisoLoop(loop, phase, state);
    } else {
      ReadCifMomentLoop(loop, phase, state, scene_);
    }
    return;
  }
  // One site loop per block: a later loop of other site tags (the wave
  // vectors of a modulated structure) adds nothing.
  if (sites && state.siteCount == 0) {
    touched_ = true;
    ReadCifSiteLoop(loop, phase, state);
    // Sites, or a site loop that could not be read, make the block one of
    // a structure: it is read or refused as one. A loop without
    // coordinates lists no sites, and the next site loop may give its tags.
    if (state.siteCount > 0 || !state.problem.empty()) cellFlag_ = true;
    if (state.siteCount > 0) NoteSiteLoopTags(loop, state);
  }
}

}  // namespace

int readCIFbuffer(const char *data, size_t size, Scene &scene) {
  CifReader reader(scene, std::string());
  return reader.Run(data, size);
}

namespace {

// The bytes of a file, in memory that a large file may have in huge pages
// (not filled with zeros first: the read fills it).
class FileText {
 public:
  ~FileText() {
    if (data_) LargePageAllocator<char>().deallocate(data_, capacity_);
  }
  char *data() { return data_; }
  size_t size() const { return size_; }
  // Room for at least `more` further bytes after size().
  char *Room(size_t more) {
    if (capacity_ - size_ < more) {
      size_t want = capacity_ + capacity_ / 2;
      if (want < size_ + more) want = size_ + more;
      char *p = LargePageAllocator<char>().allocate(want);
      if (size_) std::memcpy(p, data_, size_);
      if (data_) LargePageAllocator<char>().deallocate(data_, capacity_);
      data_ = p;
      capacity_ = want;
    }
    return data_ + size_;
  }
  size_t RoomLeft() const { return capacity_ - size_; }
  void Grow(size_t n) { size_ += n; }

 private:
  char *data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace

int readCIFfile(const std::string &path, Scene &scene) {
  // The whole text at once, through the file descriptor: a small file costs
  // few system calls, which are most of what opening it costs. A file that
  // is still growing is read to its end all the same.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 ? -4 : -3;
  }
  FileText text;
  // A usual file fits the first room and is read in one call; a larger one
  // is sized once it fills it (one byte more than the file holds, so that
  // its end is seen without making room again).
  constexpr size_t kFirstRoom = size_t{1} << 14;
  text.Room(kFirstRoom);
  bool sized = false;
  for (;;) {
    if (text.RoomLeft() == 0) {
      struct stat fs;
      if (!sized && ::fstat(fd, &fs) == 0 && S_ISREG(fs.st_mode) && static_cast<size_t>(fs.st_size) >= text.size()) {
        // The room of the batch road's heap that the text of a large file,
        // its values and its sites will fill (about five times its bytes)
        // is faulted in on helper threads while it is read and lexed.
        PopulateHeapRoom(5 * static_cast<size_t>(fs.st_size));
        text.Room(static_cast<size_t>(fs.st_size) - text.size() + 1);
      } else {
        text.Room(kFirstRoom);
      }
      sized = true;
    }
    const ssize_t n = ::read(fd, text.data() + text.size(), text.RoomLeft());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Text cut short by a failed read would be taken for the whole file.
      ::close(fd);
      return -3;
    }
    if (n == 0) break;
    text.Grow(static_cast<size_t>(n));
  }
  // A byte order mark that some editors put before the first line, skipped
  // where the file can be read from its start again (not in a pipe).
  size_t start = 0;
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0 && ::lseek(fd, 0, SEEK_CUR) >= 0)
    start = 3;
  ::close(fd);
  CifReader reader(scene, path);
  return reader.Run(text.data() + start, text.size() - start);
}
