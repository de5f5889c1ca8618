// Decodes quantized-mesh tiles with @here/quantized-mesh-decoder and checks
// what a viewer relies on: node quantized_mesh_check.js <decoder install folder> <tile>...
// Prints one JSON line per tile; exit code 0 when every tile passes, 1 otherwise.
const fs = require('fs');
const path = require('path');
const decode = require(path.join(process.argv[2], 'node_modules', '@here', 'quantized-mesh-decoder')).default;

const kMax = 32767;
let failed = false;
for (const file of process.argv.slice(3)) {
    const bytes = fs.readFileSync(file);
    const tile = decode(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
    const problems = [];
    for (const [key, value] of Object.entries(tile.header)) {
        if (!Number.isFinite(value)) problems.push(`header ${key} is ${value}`);
    }
    const count = tile.vertexData.length / 3;
    const u = (i) => tile.vertexData[i];
    const v = (i) => tile.vertexData[i + count];
    const indices = tile.triangleIndices;
    let area = 0;
    let degenerate = 0;
    for (let t = 0; t + 2 < indices.length; t += 3) {
        const [a, b, c] = [indices[t], indices[t + 1], indices[t + 2]];
        if (a === b || b === c || a === c) ++degenerate;
        area += Math.abs((u(b) - u(a)) * (v(c) - v(a)) - (u(c) - u(a)) * (v(b) - v(a))) / 2;
    }
    if (degenerate > 0) problems.push(`${degenerate} degenerate triangles`);
    if (Math.abs(area / (kMax * kMax) - 1) > 1e-9) problems.push(`triangles cover ${area / (kMax * kMax)} of the tile`);
    const edges = {
        westIndices: (i) => u(i) === 0,
        southIndices: (i) => v(i) === 0,
        eastIndices: (i) => u(i) === kMax,
        northIndices: (i) => v(i) === kMax,
    };
    for (const [name, onEdge] of Object.entries(edges)) {
        const listed = new Set(tile[name]);
        for (let i = 0; i < count; ++i) {
            if (onEdge(i) !== listed.has(i)) {
                problems.push(`${name} disagrees at vertex ${i}`);
                break;
            }
        }
    }
    failed = failed || problems.length > 0;
    console.log(JSON.stringify({ file: path.basename(file), vertices: count, triangles: indices.length / 3, problems }));
}
process.exit(failed ? 1 : 0);
