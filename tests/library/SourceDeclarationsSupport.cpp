// Parsing helpers of the semantic-model tests, shared with the tests that
// turn source declarations into manual entries.
#include "../nodes/DeclNodesSupport.cpp"
