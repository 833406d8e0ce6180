/*
 * Builds the JavaScript that connects a page to the kit. One script watches the page and reports
 * its state, the other defines a bound function; both send a JSON text through a protocol binding
 * named in the header.
 */
#include "ViewScripts.h"

#include <json/value.h>
#include <json/writer.h>

namespace {

// A JSON string serves as a JavaScript literal, so quotes and backslashes in the text cannot end
// it early.
std::string Quoted(const std::string& text)
{
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    return Json::writeString(builder, Json::Value(text));
}

}  // namespace

// The script remembers the last cursor, caret and title sent and stays silent while they are
// unchanged. Cursor starts at -1, so the first mouse move reports even code 0. For the style
// "auto" the code is derived from the element: 3 over a text field, 2 inside a link, otherwise 0.
// Listeners use the capture phase, so they run before handlers on the elements themselves.
std::string ViewWatcherScript()
{
    return std::string("(() => {\n"
                       "const send = (state) => { try { ") +
           kViewStateBinding + R"((JSON.stringify(state)); } catch (e) {} };
const codes = {pointer: 2, text: 3, 'vertical-text': 3, wait: 4, progress: 4, help: 5,
  'e-resize': 6, 'n-resize': 7, 'ne-resize': 8, 'nw-resize': 9, 's-resize': 10, 'se-resize': 11,
  'sw-resize': 12, 'w-resize': 13, 'ns-resize': 14, 'row-resize': 14, 'ew-resize': 15, 'col-resize': 15,
  'nesw-resize': 8, 'nwse-resize': 9, move: 16, 'all-scroll': 17};
const typesText = (el) => el && (el.isContentEditable || el.tagName === 'TEXTAREA' ||
  (el.tagName === 'INPUT' && !/^(button|submit|reset|checkbox|radio|image|file|color|range|hidden)$/i.test(el.type)));
let cursor = -1;
addEventListener('mousemove', (e) => {
  const el = e.target instanceof Element ? e.target : null;
  const name = el ? getComputedStyle(el).cursor : 'default';
  let code = codes[name] || 0;
  if (name === 'auto') code = typesText(el) ? 3 : (el && el.closest('a[href]') ? 2 : 0);
  if (code !== cursor) { cursor = code; send({cursor: code}); }
}, true);
let caret = '';
const reportCaret = () => {
  let r = null;
  const el = document.activeElement;
  if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA')) r = el.getBoundingClientRect();
  else { const s = getSelection(); if (s && s.rangeCount) r = s.getRangeAt(0).getBoundingClientRect(); }
  if (!r) return;
  const c = [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
  if (c.join() !== caret) { caret = c.join(); send({caret: c}); }
};
for (const type of ['focusin', 'keyup', 'mouseup', 'input']) addEventListener(type, reportCaret, true);
document.addEventListener('selectionchange', reportCaret, true);
let title = null;
const reportTitle = () => { if (document.title !== title) { title = document.title; send({title}); } };
new MutationObserver(reportTitle).observe(document, {subtree: true, childList: true, characterData: true});
})();
)";
}

// For the name "open", open("a", 5, null) sends ["open",["a","5",null]]; objects travel as their
// JSON text. The binding is looked up at each call, and without it the call does nothing. The page
// gets no return value.
std::string BoundFunctionScript(const std::string& name)
{
    const std::string quoted = Quoted(name);
    return "(() => {\n"
           "const text = (a) => a === undefined || a === null ? null : typeof a === 'string' ? a :\n"
           "  typeof a === 'object' ? JSON.stringify(a) : String(a);\n"
           "globalThis[" +
           quoted + "] = (...args) => { const call = globalThis." + kCallBinding +
           ";\n"
           "  if (typeof call === 'function') call(JSON.stringify([" +
           quoted +
           ", args.map(text)])); };\n"
           "})();\n";
}
