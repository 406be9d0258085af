// Test helper: a control-flow graph as text, one block or edge per line.
#pragma once

#include "syntax/ast/Statements.h"
#include "types/cfg/ControlFlowGraph.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow::testing {

/// Blocks are numbered in the order a breadth-first walk from `Start` meets
/// them, then the detached blocks and label blocks no walk reached; `Exit`
/// and `Exception` keep their names. A block line lists its statements'
/// source texts, its edge line the edge's kind and targets.
class ControlFlowDump {
public:
    // Only a reference and a view are kept, so both the graph and the source text must outlive the
    // dump.
    ControlFlowDump(const ControlFlowGraph& graph, std::u16string_view source) : graph_(graph), source_(source) {}

    // Walks first and prints afterwards, so an edge line can name a block that is printed further
    // down. The map of names doubles as the visited set and is not cleared, so one object serves
    // one call.
    std::string Text() {
        std::deque<Block*> pending{graph_.Start()};
        Name(graph_.Start());
        std::vector<Block*> order;
        const auto drain = [&] {
            while (!pending.empty()) {
                Block* block = pending.front();
                pending.pop_front();
                order.push_back(block);
                // A block may have no outgoing edge, as Exit has none. It then gets a block line
                // and no edge line.
                if (Edge* edge = block->NextEdge())
                    for (Block* target : edge->Targets())
                        if (target && !names_.count(target)) {
                            // Named when found, not when taken from the queue: a block with two
                            // incoming edges is queued once, and a loop back to an earlier block
                            // ends there.
                            Name(target);
                            pending.push_back(target);
                        }
            }
        };
        drain();
        // Draining after each detached block numbers what it leads to before the next one is
        // looked at. In the golden with `break 2`, B7 is detached and its successor becomes B8.
        for (Block* block : graph_.DetachedBlocks())
            if (!names_.count(block)) {
                Name(block);
                pending.push_back(block);
                drain();
            }
        std::string out;
        for (Block* block : order) {
            out += names_[block] + ":";
            for (syntax::ast::Statement* statement : block->Statements())
                out += " " + SourceOf(statement->Span()) + ";";
            out += "\n";
            if (Edge* edge = block->NextEdge())
                out += "  " + EdgeText(*edge) + "\n";
        }
        return out;
    }

private:
    // The three named blocks use up no number. The others share one counter whatever their letter,
    // so a switch with C1, C2 and C3 is followed by B4.
    void Name(Block* block) {
        if (block == graph_.Exit())
            names_[block] = "Exit";
        else if (block == graph_.Exception())
            names_[block] = "Exception";
        else if (block == graph_.Start())
            names_[block] = "Start";
        else
            names_[block] = std::string(block->Kind() == Block::Kinds::Case    ? "C"
                                        : block->Kind() == Block::Kinds::Catch ? "K"
                                                                               : "B") +
                            std::to_string(next_++);
    }
    // A block first met here still gets a number but no line of its own, because the print order
    // is already fixed.
    std::string Target(Block* block) {
        if (!names_.count(block))
            Name(block);
        return names_[block];
    }
    std::string SourceOf(syntax::Span span) const {
        // The check on the end keeps substr within the text; such a span shows as a question mark
        // instead of throwing.
        if (!span.IsValid() || span.End() > static_cast<int32_t>(source_.size()))
            return "?";
        // Line breaks become spaces so that a block stays on one line. The cast keeps one byte per
        // unit, so only ASCII source reads back unchanged.
        std::string text;
        for (char16_t c : source_.substr(span.Start(), span.Length()))
            text += c == u'\n' ? ' ' : static_cast<char>(c);
        // Text() adds its own semicolon after each statement, so `a();` is cut to `a()` here and
        // is not printed with two.
        while (!text.empty() && text.back() == ';')
            text.pop_back();
        return text;
    }
    // The first test that matches decides the text, so an edge class derived from another has to
    // be tested before its base.
    std::string EdgeText(const Edge& edge) {
        // One at a time, as the walks that must not allocate read them.
        std::string targets;
        // Each target brings its leading space, which is why the prefixes below end without one:
        // "leave0" and " Exit" give "leave0 Exit".
        for (std::size_t i = 0; i < edge.TargetCount(); ++i)
            targets += " " + Target(edge.TargetAt(i));
        if (auto* leave = dynamic_cast<const LeaveTryEdge*>(&edge))
            return "leave" + std::to_string(leave->Kind()) + targets;
        if (auto* enumeree = dynamic_cast<const ForeachEnumereeEdge*>(&edge))
            return "foreach(" + SourceOf(enumeree->Enumeree()->Span()) + ")" + targets;
        if (dynamic_cast<const SimpleEdge*>(&edge))
            return "->" + targets;
        if (edge.IsConditional())
            return "if(" + SourceOf(static_cast<const syntax::ast::LangElement*>(edge.Condition())->Span()) + ")" +
                   targets;
        if (dynamic_cast<const TryCatchEdge*>(&edge))
            return "try" + targets;
        if (dynamic_cast<const ForeachMoveNextEdge*>(&edge))
            return "next" + targets;
        if (auto* cases = dynamic_cast<const SwitchEdge*>(&edge))
            return "switch(" + SourceOf(cases->SwitchValue()->Span()) + ")" + targets;
        // An edge of a kind not tested above still shows its targets, so a golden fails with a
        // readable difference.
        return "?" + targets;
    }

    const ControlFlowGraph& graph_;
    std::u16string_view source_;
    std::map<const Block*, std::string> names_;
    int32_t next_ = 1;
};

} // namespace quorvale::php::controlflow::testing
