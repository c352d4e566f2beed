// Where a document that was just opened or made goes in a main window's
// row of document tabs.
#pragma once

enum class TabPlacement {
  kFirstTab,        // the window holds no document: the empty first tab takes it
  kAskThenReplace,  // replace the selected tab's document if the save question allows
  kNewTab,          // a new tab, selected
};

// `documents`: how many documents the tabs hold; `index`: the position of
// the path in the request that delivered it (only the first may replace a
// tab); `currentTab`: the preference to open files in the current tab.
// When the save question for kAskThenReplace does not allow dropping the
// old document, the new one goes to a new tab.
inline TabPlacement ChooseTabPlacement(unsigned long documents, int index, bool currentTab) {
  if (documents == 0) return TabPlacement::kFirstTab;
  if (index == 0 && currentTab) return TabPlacement::kAskThenReplace;
  return TabPlacement::kNewTab;
}
