// Reference numbers that a fixture script in tools/fixtures/ wrote as blocks:
// a line "<opener> NAME" starts the block of NAME, every other line is a keyword
// followed by its values.
#pragma once

#include <fstream>
#include <istream>
#include <map>
#include <sstream>
#include <string>

// The blocks of the file by name. Each line of a block is handed to
// read(block, keyword, values), `values` reading on after the keyword;
// blank lines, "#" comments and lines before the first block are passed
// over. A file that cannot be read gives no blocks.
template <class Block, class Read>
std::map<std::string, Block> ReadReferenceBlocks(const std::string &path, Read read,
                                                 const std::string &opener = "file") {
  std::map<std::string, Block> out;
  std::ifstream in(path);
  std::string line;
  Block *current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::string key;
    if (!(values >> key) || key[0] == '#') continue;
    if (key == opener) {
      std::string name;
      values >> name;
      current = &out[name];
    } else if (current) {
      read(*current, key, values);
    }
  }
  return out;
}
