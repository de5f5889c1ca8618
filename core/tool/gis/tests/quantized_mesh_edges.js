// Decodes quantized-mesh tiles with @here/quantized-mesh-decoder and prints the
// vertices on their edges: node quantized_mesh_edges.js <decoder install folder> <tile>...
// One JSON line per tile: {"file": <path as given>, "edges": [[u, v, height in metres], ...]},
// u and v from 0 to 32767.
const fs = require('fs');
const path = require('path');
const decode = require(path.join(process.argv[2], 'node_modules', '@here', 'quantized-mesh-decoder')).default;

const kMax = 32767;
for (const file of process.argv.slice(3)) {
    const bytes = fs.readFileSync(file);
    const tile = decode(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
    const count = tile.vertexData.length / 3;
    const { minHeight, maxHeight } = tile.header;
    const edges = [];
    for (let i = 0; i < count; ++i) {
        const u = tile.vertexData[i];
        const v = tile.vertexData[i + count];
        if (u !== 0 && u !== kMax && v !== 0 && v !== kMax) continue;
        const h = tile.vertexData[i + 2 * count];
        edges.push([u, v, minHeight + (h / kMax) * (maxHeight - minHeight)]);
    }
    console.log(JSON.stringify({ file, edges }));
}
