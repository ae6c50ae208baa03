// TeX to SVG with MathJax's TeX input and SVG output over its light DOM, for Qt's JavaScript
// engine: bundled into one script at build time, it defines keldraTypeset on the global object.
const {mathjax} = require('mathjax-full/js/mathjax.js');
const {TeX} = require('mathjax-full/js/input/tex.js');
const {SVG} = require('mathjax-full/js/output/svg.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
const {AllPackages} = require('mathjax-full/js/input/tex/AllPackages.js');

// Bad TeX must come back as an error, not as a formula drawn with the mistake marked in it; and
// nothing may point outside the picture.
const refused = new Set(['noerrors', 'noundefined', 'html']);

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const tex = new TeX({
    packages: AllPackages.filter((name) => !refused.has(name)),
    formatError: (jax, error) => {
        throw error;
    },
});
// Every glyph as a path of its own: Qt's SVG renderer then needs no shared definitions.
const svg = new SVG({fontCache: 'none'});
const page = mathjax.document('', {InputJax: tex, OutputJax: svg});

// {svg} with the picture, or {error} with the renderer's message.
globalThis.keldraTypeset = function (source, display) {
    try {
        const node = page.convert(source, {display});
        return {svg: adaptor.innerHTML(node)};
    } catch (error) {
        return {error: String(error && error.message ? error.message : error)};
    }
};
